// The desktop the program works on: the ports for windows, apps and the keyboard. The program
// supplies the rest (main queue, screens, pointer, own windows, processes, log) from Qt and POSIX.
#pragma once

#include "platform/Platform.h"

#include <filesystem>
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

/// FALLBACK until the X11 backend is wired in: the simulated desktop, with a few apps and
/// windows of its own, running in real time on the program's main queue. The program's panel,
/// status item and shell are real; the windows it switches between and the keys it hears are
/// simulated, so Alt-Tab on the real keyboard does nothing yet.
std::unique_ptr<DesktopBackend> makeSimulatedDesktopFallback(const BackendServices& services);

/// The backend's window server alone (the system hotkeys), for "--restore-shortcuts" and the
/// watchdog, which must not bring up the whole application.
std::unique_ptr<DesktopBackend> makeHotKeyBackend(Processes& processes,
                                                  const std::filesystem::path& stateFolder);

} // namespace trevlin::program
