// The windows backend's one X connection and everything it keeps current: the managed client
// windows, the apps they form, the desktops, the active window. It turns X events into the
// ports' notifications and the ports' requests into EWMH/ICCCM client messages. Runs entirely on
// the main queue: the connection's descriptor is watched there, and every call comes from there.
#pragma once

#include "platform/Accessibility.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "platform/x11/BoundedReplies.h"
#include "platform/x11/ClientWindow.h"
#include "platform/x11/DesktopEntries.h"
#include "platform/x11/GnomeAnimations.h"
#include "platform/x11/ProcessInfo.h"
#include "platform/x11/ThemeIcons.h"
#include "platform/x11/XcbAtoms.h"

#include <xcb/xcb.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace trevlin::x11 {

/// One app: the client windows that share a pid (or, without one, a client leader or class).
struct AppGroup {
    Pid pid = 0;
    bool isLocalProcess = false; // pid is a process of this machine
    bool isOwn = false;
    std::vector<xcb_window_t> windows; // in the order they appeared
    ProcessInfo process;
    const DesktopEntry* entry = nullptr;
    std::string instance, wmClass;
    Seconds discoveredAt = 0;
    xcb_window_t lastActive = XCB_WINDOW_NONE;
    /// Hidden by us: the windows we minimized for it, each with whether it was seen minimized.
    bool hidden = false;
    std::map<xcb_window_t, bool> hiddenWindows;
};

class X11Session : public std::enable_shared_from_this<X11Session> {
public:
    struct Options {
        std::string display;                 // "" for $DISPLAY
        Pid ownPid = 0;                      // windows with this pid are Trevlin's own
        std::vector<std::filesystem::path> applicationFolders; // for the .desktop files
        IconFolders iconFolders; // for the icons the .desktop files name
        Seconds quitGracePeriod = 3.0;
        /// A SIGTERM sender (a test can watch it); must refuse pids of 0 and below.
        std::function<bool(Pid, int)> signalProcess;
    };

    /// Connects and reads the whole state. Empty when no X server answers; `error` says why.
    static std::shared_ptr<X11Session> connect(MainQueue& queue, Log& log, Options options,
                                               std::string* error = nullptr);
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    xcb_connection_t* connection() const { return c_; }
    xcb_window_t root() const { return root_; }
    const Atoms& atoms() const { return atoms_; }
    bool isBroken() const;

    /// Reads what arrived on the connection and brings the state up to date (also called at the
    /// start of every window-list read, so a snapshot sees what the server already said).
    void pump();
    /// Re-reads the geometry of the windows whose configure notifications marked it stale.
    void refreshGeometry();

    // --- state -----------------------------------------------------------------------------
    const ClientWindow* client(xcb_window_t window) const;
    AppGroup* app(Pid pid);
    const std::map<Pid, AppGroup>& apps() const { return apps_; }
    RunningApplication running(const AppGroup& app) const;
    std::optional<RunningApplication> ownApplication() const;
    xcb_window_t activeWindow() const { return active_; }
    std::optional<std::uint32_t> currentDesktop() const { return currentDesktop_; }
    std::optional<std::uint32_t> desktopCount() const { return desktopCount_; }
    bool clientListReadable() const { return clientListValid_; }
    /// Front to back; clients the stacking list does not name come last.
    std::vector<xcb_window_t> stackingFrontToBack() const;
    /// Minimized as the ports report it: iconic, but not because we hid its app.
    bool isMinimized(const ClientWindow& w) const;
    bool isOnscreen(const ClientWindow& w) const;
    /// The app's focused window: the active window when it is the app's, else the one it had
    /// last.
    xcb_window_t focusedWindow(const AppGroup& app) const;

    // --- requests -----------------------------------------------------------------------------
    bool activateWindow(xcb_window_t window);
    bool minimize(xcb_window_t window);
    bool restore(xcb_window_t window);
    bool raise(xcb_window_t window);
    bool close(xcb_window_t window);
    bool hide(Pid pid);
    bool unhide(Pid pid);
    bool quit(Pid pid);
    std::optional<AppIcon> icon(Pid pid, int fitting);
    std::vector<Screen> screens();
    std::optional<Point> pointer();
    /// Whether the desktop asks for less motion: its XSETTINGS "Net/EnableAnimations" (or
    /// "Gtk/EnableAnimations") where a settings daemon publishes it, else GNOME's
    /// enable-animations; motion stays on when neither says. Watched from the first call on,
    /// so each later call only reads what is known.
    bool reduceMotion();

    // --- notifications ------------------------------------------------------------------------
    Cancellable subscribeWorkspace(std::function<void(const WorkspaceEvent&)> handler);
    /// Notification `name` about `element`, for observers subscribed to it on `subscribedOn`
    /// (the app element for window creation and focus, else the window itself). Called while
    /// the state changes; the sink delivers later on the main queue.
    using AxSink =
        std::function<void(Element subscribedOn, Element element, std::string_view name)>;
    void setAxSink(AxSink sink) { axSink_ = std::move(sink); }

    static Element appElement(Pid pid);
    static Element windowElement(xcb_window_t window);
    static Element closeButtonElement(xcb_window_t window);

private:
    X11Session(MainQueue& queue, Log& log, Options options);
    bool start(std::string* error);

    void handle(xcb_generic_event_t* event);
    void refreshRoot(xcb_atom_t property);
    void readClientList();
    void discover(const std::vector<xcb_window_t>& windows);
    void forget(xcb_window_t window);
    void refreshDirty();
    void setActive(xcb_window_t window);
    void settleHiddenApps();
    void reportMinimizedChanges();
    Pid groupFor(ClientWindow& w);
    xcb_timestamp_t serverTime();
    void sendToRoot(xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0,
                    std::uint32_t d2 = 0, std::uint32_t d3 = 0, std::uint32_t d4 = 0);
    void emitWorkspace(WorkspaceEvent::Kind kind, std::optional<RunningApplication> app);
    void emitAx(Element subscribedOn, Element element, std::string_view name);
    void flushSoon();
    void lostConnection();
    void watchXSettings();
    void finishActivation();
    void readXSettings();

    MainQueue& queue_;
    Log& log_;
    Options options_;
    std::string hostName_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_window_t helper_ = XCB_WINDOW_NONE;
    Atoms atoms_;
    int screenNumber_ = 0;
    BoundedReplies replies_;
    Cancellable watch_;
    bool reportedLoss_ = false;
    bool pumpScheduled_ = false;
    bool quiet_ = false; // while reading the state at start
    std::deque<xcb_generic_event_t*> held_; // events read while waiting for a timestamp
    xcb_timestamp_t lastTime_ = XCB_CURRENT_TIME;

    DesktopEntries entries_;
    std::unordered_map<xcb_window_t, ClientWindow> clients_;
    std::vector<xcb_window_t> clientList_;
    std::vector<xcb_window_t> stacking_; // bottom to top, as EWMH gives it
    bool clientListValid_ = false;
    std::map<Pid, AppGroup> apps_;
    std::map<std::string, Pid> standInPids_;
    Pid nextStandIn_ = -2;
    xcb_window_t active_ = XCB_WINDOW_NONE;
    Pid activePid_ = 0;
    std::optional<std::uint32_t> currentDesktop_, desktopCount_;
    std::vector<Screen> lastScreens_;

    // An activation waiting for its desktop switch (at most `switchWait`).
    struct PendingActivation {
        xcb_window_t window;
        std::uint32_t desktop;
        Cancellable fallback;
    };
    std::optional<PendingActivation> pendingActivation_;
    static constexpr Seconds switchWait = 0.3;

    // The motion setting.
    bool watchingMotion_ = false;
    xcb_atom_t xsettingsSelection_ = XCB_ATOM_NONE; // _XSETTINGS_S<screen>
    xcb_window_t xsettingsOwner_ = XCB_WINDOW_NONE;
    bool xsettingsDirty_ = false;
    std::optional<bool> xsettingsAnimations_;
    std::unique_ptr<GnomeAnimations> gnomeAnimations_;

    // What the events of one pump asked to re-read.
    std::set<xcb_atom_t> kept_; // the client properties we keep current
    std::set<xcb_atom_t> dirtyRoot_;
    std::set<std::pair<xcb_window_t, xcb_atom_t>> dirtyClient_;

    struct Subscriber {
        Cancellable handle;
        std::function<void(const WorkspaceEvent&)> handler;
    };
    std::vector<Subscriber> subscribers_;
    AxSink axSink_;
};

} // namespace trevlin::x11
