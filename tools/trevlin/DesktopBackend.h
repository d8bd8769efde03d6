// The desktop the program works on: the ports for windows, apps and the keyboard. The program
// supplies the rest (main queue, screens, pointer, own windows, processes, log) from Qt and POSIX.
#pragma once

#include "platform/Platform.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace trevlin::program {

class DesktopBackend {
public:
    virtual ~DesktopBackend() = default;

    /// Says which desktop this is, for the log.
    virtual std::string description() const = 0;

    virtual Accessibility& accessibility() = 0;
    virtual WindowServer& windowServer() = 0;
    virtual Workspace& workspace() = 0;
    virtual EventTap& eventTap() = 0;
    virtual KeyboardLayout& keyboardLayout() = 0;
    /// The backend's own view of the displays and the pointer, in the coordinates of its window
    /// frames; none: the program's (Qt's) serve.
    virtual Screens* screens() { return nullptr; }
    virtual Pointer* pointer() { return nullptr; }
    /// Called on the main queue when the user asks the keyboard to let go at once (a panic
    /// chord); the program pauses Trevlin then. Backends without one ignore it.
    virtual void setPanicHandler(std::function<void()>) {}
};

/// What a backend is made with.
struct BackendServices {
    MainQueue& queue;
    Processes& processes;
    Log& log;
    /// Where a backend keeps state that other processes of the program (the watchdog, a later
    /// launch) must see.
    std::filesystem::path stateFolder;
};

/// The real X11 desktop (windows over EWMH, the keyboard through grabs), when this build has the
/// backend; null with `error` set when it is not built in or cannot connect.
std::unique_ptr<DesktopBackend> makeX11Backend(const BackendServices& services, std::string& error);

/// FALLBACK when the X11 backend is not built in: the simulated desktop, with a few apps and
/// windows of its own, running in real time on the program's main queue. The program's panel,
/// status item and shell are real; the windows it switches between and the keys it hears are
/// simulated, so Alt-Tab on the real keyboard does nothing yet.
std::unique_ptr<DesktopBackend> makeSimulatedDesktopFallback(const BackendServices& services);

/// The backend's window server alone (the system hotkeys), for "--restore-shortcuts" and the
/// watchdog, which must not bring up the whole application; they work without a display.
std::unique_ptr<DesktopBackend> makeHotKeyBackend(Processes& processes,
                                                  const std::filesystem::path& stateFolder);

} // namespace trevlin::program
