// The real X11 desktop's window side as one object the program constructs: it owns the X
// connection (watched on the main queue; no thread of its own) and the port implementations
// that belong to windows.
//
//     x11::NoHotKeyControl hotKeys;          // or the keyboard backend's HotKeyControl
//     auto desktop = x11::X11Desktop::connect(mainQueue, log, processes, hotKeys, {});
//     if (!desktop) { /* no X server: x11::X11Desktop::lastError() */ }
//     Platform platform{desktop->accessibility(), desktop->windowServer(),
//                       desktop->workspace(), eventTap, mainQueue, processes,
//                       desktop->screens(), desktop->pointer(), keyboardLayout, log,
//                       ownWindows};
//
// The main queue, log, processes and hotkey control must outlive the desktop, and the desktop
// must outlive everything handed its ports (the window tracker among them). Trevlin's own
// windows (`_NET_WM_PID` = `Options::ownPid` on this machine) are never listed as an app; the
// toolkit reports them through the OwnWindows port.
#pragma once

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Processes.h"
#include "platform/x11/HotKeyControl.h"
#include "platform/x11/ThemeIcons.h"
#include "platform/x11/X11Ports.h"
#include "platform/x11/X11Session.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevlin::x11 {

class X11Desktop {
public:
    struct Options {
        /// The X display, "" for $DISPLAY.
        std::string display;
        /// Where the .desktop files are; absent for the XDG data folders.
        std::optional<std::vector<std::filesystem::path>> applicationFolders;
        /// Where the apps' named icons are; absent for the XDG icon folders.
        std::optional<IconFolders> iconFolders;
        /// After Quit closed every window of an app, how long its process may take to end
        /// before it gets SIGTERM.
        Seconds quitGracePeriod = 3.0;
    };

    /// Empty when no X server answers (`lastError` says why).
    static std::unique_ptr<X11Desktop> connect(MainQueue& queue, Log& log, Processes& processes,
                                               HotKeyControl& hotKeys, const Options& options);
    static const std::string& lastError();

    Accessibility& accessibility() { return accessibility_; }
    WindowServer& windowServer() { return windowServer_; }
    Workspace& workspace() { return workspace_; }
    Screens& screens() { return screens_; }
    Pointer& pointer() { return pointer_; }
    /// The connection and its state, for diagnostics and tests.
    X11Session& session() { return *session_; }

private:
    X11Desktop(std::shared_ptr<X11Session> session, MainQueue& queue, HotKeyControl& hotKeys,
               Pid ownPid);

    std::shared_ptr<X11Session> session_;
    X11Accessibility accessibility_;
    X11WindowServer windowServer_;
    X11Workspace workspace_;
    X11Screens screens_;
    X11Pointer pointer_;
};

} // namespace trevlin::x11
