// The simulated desktop: running apps with windows, displays with Spaces, focus and activation,
// a keyboard whose events pass the event tap, and switches that make the platform misbehave.
// It implements every platform port, so the application layer runs on it unchanged, and it has a
// small scripting interface for tests and the demo:
//
//     SimDesktop desktop;
//     auto github = desktop.launch("Safari").window("GitHub");
//     desktop.hold(ModifierKey::leftCommand).press(keys::tab).release(ModifierKey::leftCommand);
//     desktop.advance(0.15);
//
// Changes made by the script (or by calls through the ports) take effect at once; the
// notifications they cause are queued on the main queue, as a real desktop delivers them, and
// arrive when time passes (`advance`, `settle`).
#pragma once

#include "platform/Platform.h"
#include "platform/sim/VirtualQueue.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trevlin::sim {

/// A display, in screen coordinates (origin at the bottom-left of the primary display, y up).
struct SimDisplay {
    std::string name{}; // also its identifier in the window server's Space list
    Rect frame{};
    Rect visibleFrame{};
    std::vector<SpaceId> spaces{};
    SpaceId currentSpace = 0;
};

struct SimOptions {
    Pid ownPid = 4242;
    std::string ownName = "Trevlin";
    std::string ownBundleIdentifier = "app.trevlin.mac";
    std::string ownBundlePath = "/Applications/Trevlin.app";
    std::optional<std::string> ownExecutablePath =
        "/Applications/Trevlin.app/Contents/MacOS/Trevlin";
    /// Wall-clock time at which the virtual clock starts.
    Seconds startTime = 1'700'000'000.0;
    /// Empty: one 1440 × 900 display showing Space 1 of Spaces 1, 2 and 3.
    std::vector<SimDisplay> displays{};
    /// Where the symbolic hotkeys' state is kept, shared with every desktop given the same
    /// folder; empty keeps it in memory.
    std::optional<std::filesystem::path> hotKeyFolder{};
    /// Run on this queue (for instance a real-time one) instead of an own virtual-time queue. It
    /// must outlive the desktop.
    MainQueue* queue = nullptr;
    bool trusted = true;
};

struct AppOptions {
    /// Default "sim." and the name in lower case without spaces.
    std::optional<std::string> bundleIdentifier{};
    /// Default "/Applications/<name>.app".
    std::optional<std::string> bundlePath{};
    /// Default "<bundlePath>/Contents/MacOS/<name>".
    std::optional<std::string> executablePath{};
    /// A bare executable: no bundle identifier and no bundle location.
    bool bare = false;
    ActivationPolicy policy = ActivationPolicy::regular;
    /// Default: now. `noLaunchDate` leaves it unknown.
    std::optional<Seconds> launchDate{};
    bool noLaunchDate = false;
};

struct WindowOptions {
    /// Empty: the window has no subrole.
    std::optional<std::string> subrole = "AXStandardWindow";
    /// Window-server coordinates (origin top-left of the primary display, y down); default: a
    /// cascade on `display`.
    std::optional<Rect> frame{};
    std::size_t display = 0;
    std::int64_t layer = 0;
    double alpha = 1.0;
    /// Default: the Space `display` shows now. An empty list puts the window on every Space.
    std::optional<std::vector<SpaceId>> spaces{};
    bool minimized = false;
    bool closeButton = true;
    /// Toolkit facts, meaningful for Trevlin's own windows.
    bool titled = true;
    bool panel = false;
    bool normalLevel = true;
    bool canBecomeKey = true;
    /// Open it without making it the app's main and focused window (a window opened behind).
    bool inBackground = false;
};

/// The modifier keys of the keyboard, each with its own key code and device bit.
enum class ModifierKey {
    leftCommand,
    rightCommand,
    leftOption,
    rightOption,
    leftControl,
    rightControl,
    leftShift,
    rightShift,
    function,
};

/// A few virtual key codes for scripts.
namespace keys {
inline constexpr VirtualKeyCode a = 0;
inline constexpr VirtualKeyCode c = 8;
inline constexpr VirtualKeyCode q = 12;
inline constexpr VirtualKeyCode w = 13;
inline constexpr VirtualKeyCode one = 18;
inline constexpr VirtualKeyCode three = 20;
inline constexpr VirtualKeyCode returnKey = 36;
inline constexpr VirtualKeyCode comma = 43;
inline constexpr VirtualKeyCode period = 47;
inline constexpr VirtualKeyCode tab = 48;
inline constexpr VirtualKeyCode space = 49;
inline constexpr VirtualKeyCode grave = 50;
inline constexpr VirtualKeyCode deleteKey = 51;
inline constexpr VirtualKeyCode escape = 53;
inline constexpr VirtualKeyCode leftArrow = 123;
inline constexpr VirtualKeyCode rightArrow = 124;
inline constexpr VirtualKeyCode downArrow = 125;
inline constexpr VirtualKeyCode upArrow = 126;
} // namespace keys

class SimDesktop;
class SimWindow;
struct SimState;

/// A running (or ended) app of the desktop. A cheap handle: copies name the same app.
class SimApp {
public:
    Pid pid() const { return pid_; }
    Element element() const;
    std::string name() const;
    bool isRunning() const;
    bool isHidden() const;
    bool isFrontmost() const;

    /// Opens a new window; unless opened in the background it becomes the app's main and focused
    /// window.
    SimWindow window(std::string title, WindowOptions options = {});
    std::optional<SimWindow> windowTitled(std::string_view title) const;
    /// The app's windows, front to back.
    std::vector<SimWindow> windows() const;
    std::optional<SimWindow> focusedWindow() const;
    std::optional<SimWindow> mainWindow() const;

    /// The user brings the app to the front (Dock click): it is unhidden and its windows come
    /// forward.
    SimApp& activate();
    SimApp& hide();
    SimApp& unhide();
    /// The app quits (unless it refuses), with the termination notification.
    SimApp& quit();
    /// The process ends without the workspace telling anyone (a crash that slipped through).
    SimApp& vanish();
    SimApp& setPolicy(ActivationPolicy policy);

    /// Reopen requests received through the workspace.
    int reopenRequests() const;
    /// The messaging timeout set on the app's element; empty while the system default holds.
    std::optional<Seconds> messagingTimeout() const;
    /// Notification registrations that live observers hold on the app's elements.
    std::size_t registrations() const;
    /// Registrations for one notification name.
    std::size_t registrations(std::string_view notification) const;

    // Faults.
    SimApp& failObserverCreation(bool fails = true);
    /// The next `count` notification subscriptions on this app fail with "cannot complete".
    SimApp& failSubscriptions(int count);
    /// Every Accessibility read on the app and its windows fails.
    SimApp& failReads(bool fails = true);
    /// Reads of one attribute on the app and its windows fail.
    SimApp& failRead(std::string attribute);
    /// The app stops answering: every call on its elements times out.
    SimApp& stopAnswering(bool stops = true);
    SimApp& refuseQuit(bool refuses = true);

    friend bool operator==(const SimApp& a, const SimApp& b) { return a.pid_ == b.pid_; }

private:
    friend class SimDesktop;
    friend class SimWindow;
    SimApp(SimState* state, Pid pid) : s_(state), pid_(pid) {}
    SimState* s_;
    Pid pid_;
};

/// A window of the desktop. A cheap handle; it keeps naming the window after it closed.
class SimWindow {
public:
    WindowNumber number() const { return number_; }
    Element element() const;
    /// The null element when the window has no close button.
    Element closeButton() const;
    Pid pid() const;
    SimApp app() const;

    bool exists() const;
    std::string title() const;
    bool isMinimized() const;
    bool isOnscreen() const;
    bool isMain() const;
    /// The app's focused window (key when the app is frontmost).
    bool isFocused() const;
    bool isKey() const;
    /// Ordered in (Trevlin's own windows are ordered out when closed, not destroyed).
    bool isOrderedIn() const;
    Rect frame() const;
    std::vector<SpaceId> spaces() const;

    /// The user clicks the window: its app comes to the front and the window becomes key
    /// (restored first when minimized).
    SimWindow& focus();
    SimWindow& minimize();
    SimWindow& restore();
    SimWindow& setTitle(std::string title);
    /// The user closes it: destroyed (Trevlin's own windows are ordered out instead).
    SimWindow& close();
    /// Orders an ordered-out window in again.
    SimWindow& show();
    SimWindow& moveToSpaces(std::vector<SpaceId> spaces);
    SimWindow& setFrame(Rect frame);
    SimWindow& setLayer(std::int64_t layer);
    SimWindow& setAlpha(double alpha);
    SimWindow& setSubrole(std::optional<std::string> subrole);

    // Faults.
    /// Asking the window server for this window's number fails.
    SimWindow& failNumberRead(bool fails = true);
    /// The window server answers 0 for this window's number.
    SimWindow& numberReadsAsZero(bool zero = true);
    SimWindow& omitFromWindowList(bool omitted = true);
    SimWindow& failRead(std::string attribute);
    SimWindow& removeCloseButton();

    friend bool operator==(const SimWindow& a, const SimWindow& b) {
        return a.number_ == b.number_;
    }

private:
    friend class SimDesktop;
    friend class SimApp;
    SimWindow(SimState* state, WindowNumber number) : s_(state), number_(number) {}
    SimState* s_;
    WindowNumber number_;
};

/// An event that reached an app (passed by the taps, or never seen by them).
struct DeliveredEvent {
    std::optional<Pid> receiver; // the frontmost app at the time
    TapEvent event;
};

struct ChildLaunch {
    Pid pid = 0;
    std::string executable;
    std::vector<std::string> arguments;
};

class SimDesktop {
public:
    explicit SimDesktop(SimOptions options = {});
    ~SimDesktop();
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    // Ports.
    Accessibility& accessibility();
    WindowServer& windowServer();
    Workspace& workspace();
    EventTap& eventTap();
    MainQueue& mainQueue();
    Processes& processes();
    Screens& screens();
    Pointer& pointer();
    KeyboardLayout& keyboardLayout();
    Log& log();
    OwnWindows& ownWindows();
    Platform platform();

    // Time (virtual-time queue only; with an outside queue these run nothing).
    Seconds now() const;
    /// Lets time pass, delivering what falls due. Returns the number of work items run.
    std::size_t advance(Seconds seconds);
    /// Delivers what is due now.
    std::size_t settle() { return advance(0); }
    /// The desktop's own virtual-time queue; null when it runs on an outside queue.
    VirtualQueue* virtualQueue();

    // Apps and windows.
    SimApp launch(std::string name, AppOptions options = {});
    /// Trevlin itself (an accessory app).
    SimApp own();
    /// A running app by name.
    std::optional<SimApp> find(std::string_view name) const;
    std::optional<SimApp> app(Pid pid) const;
    std::optional<SimApp> frontmost() const;
    std::optional<SimWindow> keyWindow() const;
    std::optional<SimWindow> window(WindowNumber number) const;

    // Spaces.
    /// Shows a Space on its display. The app owning the frontmost window there becomes active.
    SimDesktop& switchToSpace(SpaceId space);
    SpaceId currentSpace(std::size_t display = 0) const;
    /// The window server's Space queries answer nothing.
    SimDesktop& failSpaceQueries(bool fails = true);
    /// The window server's window list comes back empty.
    SimDesktop& failWindowList(bool fails = true);

    // Keyboard and pointer. Events go through the enabled event taps in creation order; an event
    // no tap swallowed reaches the frontmost app (`deliveredEvents`).
    SimDesktop& hold(ModifierKey key);
    SimDesktop& release(ModifierKey key);
    /// Key-down then key-up, with the modifiers held now.
    SimDesktop& press(VirtualKeyCode key);
    SimDesktop& keyDown(VirtualKeyCode key, bool autoRepeat = false);
    SimDesktop& keyUp(VirtualKeyCode key);
    /// Presses the keys that type `text` on the U.S. layout (Shift added where needed).
    SimDesktop& type(std::string_view text);
    /// A mouse wheel: whole lines, positive upward.
    SimDesktop& scrollLines(std::int64_t lines);
    /// A trackpad: continuous scrolling in points, positive upward.
    SimDesktop& scrollPoints(double points);
    std::uint64_t heldFlags() const;
    const std::vector<DeliveredEvent>& deliveredEvents() const;
    void clearDeliveredEvents();
    /// How often the system's own app switcher reacted to one of its enabled shortcuts.
    int systemSwitcherActivations() const;
    SimDesktop& movePointer(Point location);

    // Event tap.
    SimDesktop& refuseEventTap(bool refused = true);
    /// The window server disables every enabled tap for a slow callback and reports it.
    SimDesktop& disableTapByTimeout();
    SimDesktop& disableTapByUserInput();
    std::size_t tapCount() const;
    /// Another program holds `chord` (an X11 window manager's binding, say): a tap asking for it
    /// as an idle chord is refused it. An empty holder releases it.
    SimDesktop& holdChordElsewhere(TapChord chord, std::string holder);
    /// The idle chords the newest tap was given, and whether it captures every key.
    std::vector<TapChord> tapIdleChords() const;
    bool tapIsCapturing() const;

    // Permission, Secure Input, settings.
    SimDesktop& setTrusted(bool trusted);
    int permissionPrompts() const;
    /// Secure Input on, held by `holder` (which may be unknown to the session).
    SimDesktop& setSecureInput(bool enabled, std::optional<Pid> holder = std::nullopt);
    SimDesktop& setReduceMotion(bool reduce);
    /// An input-method framework ("ibus") runs in the session, or none.
    SimDesktop& setInputMethodFramework(std::optional<std::string> name);
    std::optional<bool> isHotKeyEnabled(SymbolicHotKeyId hotkey) const;

    // Processes.
    SimDesktop& setProcessAlive(Pid pid, bool alive);
    SimDesktop& failChildLaunch(bool fails = true);
    const std::vector<ChildLaunch>& childLaunches() const;
    /// A child launched through the port ends.
    SimDesktop& endChild(Pid pid);

    // What the desktop was asked to do.
    const std::vector<std::pair<Pid, EventRecord>>& postedEventRecords() const;
    const std::vector<std::string>& logLines() const;
    const std::vector<std::string>& openedURLs() const;
    /// Seconds the main thread spent waiting on apps that stopped answering.
    Seconds stalledSeconds() const;

private:
    std::unique_ptr<SimState> s_;
};

} // namespace trevlin::sim
