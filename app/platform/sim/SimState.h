// Inside the simulated desktop: its state, the operations that keep it consistent (focus, main
// window, activation, Spaces) and post the notifications a real desktop would, and the adapters
// through which each port reaches it. Not part of the scripting interface.
#pragma once

#include "platform/sim/SimDesktop.h"
#include "platform/sim/SymbolicHotKeyStore.h"
#include "platform/sim/UsKeyboardLayout.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace trevlin::sim {

struct AppRecord {
    Pid pid = 0;
    std::string name;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> bundlePath;
    std::optional<std::string> executablePath;
    ActivationPolicy policy = ActivationPolicy::regular;
    std::optional<Seconds> launchDate;
    bool hidden = false;
    bool terminated = false;
    bool own = false;
    std::optional<WindowNumber> focused;
    std::optional<WindowNumber> main;
    std::uint64_t elementToken = 0;
    std::optional<Seconds> messagingTimeout;
    int reopenRequests = 0;
    // Faults.
    bool observerCreationFails = false;
    int subscriptionFailures = 0;
    bool readsFail = false;
    std::set<std::string, std::less<>> failingReads;
    bool unresponsive = false;
    bool refusesQuit = false;
};

struct WindowRecord {
    WindowNumber number = 0;
    Pid pid = 0;
    std::uint64_t elementToken = 0;
    std::uint64_t closeButtonToken = 0; // 0: no close button
    std::string title;
    std::optional<std::string> subrole;
    bool minimized = false;
    bool orderedIn = true;
    Rect frame;
    std::int64_t layer = 0;
    double alpha = 1.0;
    std::vector<SpaceId> spaces;
    bool titled = true;
    bool panel = false;
    bool normalLevel = true;
    bool canBecomeKey = true;
    // Faults.
    enum class NumberRead { answers, fails, zero } numberRead = NumberRead::answers;
    bool omittedFromList = false;
    std::set<std::string, std::less<>> failingReads;
};

struct ElementRecord {
    enum class Kind { application, window, closeButton } kind = Kind::application;
    Pid pid = 0;
    WindowNumber window = 0;
};

struct ObserverRecord {
    Pid pid = 0;
    ObserverCallback callback;
    std::set<std::pair<std::uint64_t, std::string>, std::less<>> registrations;
};

struct TapRecord {
    TapCallback callback;
    bool enabled = true;
};

class SimAccessibility;
class SimWindowServer;
class SimWorkspace;
class SimEventTap;
class SimProcesses;
class SimScreens;
class SimPointer;
class SimLog;
class SimOwnWindows;

struct SimState {
    explicit SimState(SimOptions options);
    ~SimState();

    // Queue and lifetime: queued work checks `life` so that it does nothing once the desktop is
    // gone (an outside queue may outlive it).
    std::unique_ptr<VirtualQueue> ownQueue;
    MainQueue* queue = nullptr;
    std::shared_ptr<int> life = std::make_shared<int>(0);

    SimOptions options;
    std::vector<SimDisplay> displays;
    std::map<Pid, AppRecord> apps; // ended apps stay, marked terminated
    std::map<WindowNumber, WindowRecord> windows;
    std::vector<WindowNumber> zOrder; // every window, front to back
    std::map<std::uint64_t, ElementRecord> elements;
    std::map<Pid, std::uint64_t> applicationElements;
    std::map<std::uint64_t, ObserverRecord> observers;
    std::map<EventTap::Id, TapRecord> taps;
    std::vector<std::pair<Cancellable, std::function<void(const WorkspaceEvent&)>>>
        workspaceSubscribers;
    std::vector<std::pair<Cancellable, std::function<void(const OwnWindow&)>>> keySubscribers;
    std::optional<Pid> frontmost;
    std::vector<Pid> activationHistory; // most recent first
    std::map<Pid, WindowNumber> pendingKeyFocus;
    std::optional<std::pair<Pid, WindowNumber>> lastKeyWindow;

    std::uint64_t nextToken = 1;
    std::uint64_t nextObserver = 1;
    EventTap::Id nextTap = 1;
    Pid nextPid = 501;
    WindowNumber nextWindow = 100;
    int cascade = 0;

    bool trusted = true;
    int prompts = 0;
    bool tapRefused = false;
    bool spaceQueriesFail = false;
    bool windowListFails = false;
    bool secureInput = false;
    std::optional<Pid> secureInputHolder;
    bool reduceMotion = false;
    std::set<ModifierKey> held;
    std::vector<DeliveredEvent> delivered;
    int systemSwitcher = 0;
    Point pointer{720, 450};
    std::map<Pid, bool> foreignProcesses;
    std::map<Pid, bool> children; // pid → running
    std::vector<ChildLaunch> childLaunches;
    bool childLaunchFails = false;
    std::vector<std::pair<Pid, EventRecord>> eventRecords;
    std::vector<std::string> logLines;
    std::vector<std::string> urls;
    Seconds stalled = 0;
    SymbolicHotKeyStore hotKeys;
    UsKeyboardLayout layout;

    std::unique_ptr<SimAccessibility> accessibility;
    std::unique_ptr<SimWindowServer> windowServer;
    std::unique_ptr<SimWorkspace> workspace;
    std::unique_ptr<SimEventTap> eventTap;
    std::unique_ptr<SimProcesses> processes;
    std::unique_ptr<SimScreens> screens;
    std::unique_ptr<SimPointer> pointerPort;
    std::unique_ptr<SimLog> log;
    std::unique_ptr<SimOwnWindows> ownWindows;

    // Lookups.
    AppRecord* liveApp(Pid pid);
    const AppRecord* liveApp(Pid pid) const;
    WindowRecord* window(WindowNumber number);
    const WindowRecord* window(WindowNumber number) const;
    std::uint64_t applicationToken(Pid pid);
    std::uint64_t newElement(ElementRecord record);
    std::set<SpaceId> visibleSpaces() const;
    bool isOnscreen(const WindowRecord& w) const;
    /// Whether the app's Accessibility window list includes the window: only windows on a Space
    /// shown now (or on every Space), and minimized ones.
    bool listedForAccessibility(const WindowRecord& w) const;
    std::vector<WindowNumber> windowsOf(Pid pid) const; // front to back
    RunningApplication describe(const AppRecord& app) const;
    Rect defaultFrame(std::size_t display);
    std::uint64_t flags() const;

    // Consistent changes.
    WindowNumber openWindow(Pid pid, std::string title, const WindowOptions& options);
    void destroyWindow(WindowNumber number, bool notify);
    /// Closing as the user or the close button does: Trevlin's own windows are ordered out.
    void closeWindow(WindowNumber number);
    void setMinimized(WindowNumber number, bool minimized);
    void setTitle(WindowNumber number, std::string title);
    void bringToFront(WindowNumber number);
    void bringAppToFront(Pid pid);
    void setMain(AppRecord& app, std::optional<WindowNumber> window);
    void setFocused(AppRecord& app, std::optional<WindowNumber> window);
    /// Front of its app, main and focused.
    void makeCurrent(AppRecord& app, WindowNumber window);
    /// After a window left (closed, minimized, ordered out): the next one takes over.
    void refocus(AppRecord& app);
    void setFrontmost(std::optional<Pid> pid);
    void userActivate(Pid pid);
    void activateNext(Pid leaving);
    void hideApp(Pid pid);
    void unhideApp(Pid pid);
    void terminateApp(Pid pid, bool notify);
    void switchToSpace(SpaceId space);
    /// Shows a Space of the window when no display shows one now (a window on every Space, or
    /// on a Space no display has, changes nothing).
    void showSpaceOf(WindowNumber number);
    void checkKeyWindow();

    // Notifications, queued on the main queue.
    void postAccessibility(Pid pid, std::uint64_t subject, std::string_view notification);
    void postWorkspace(WorkspaceEvent::Kind kind, std::optional<Pid> pid);
    void post(std::function<void()> work);

    // Keyboard.
    void deliver(const TapEvent& event);
    void reportTapDisabled(TapEventType type);
    Seconds stall(const AppRecord& app);
};

/// The modifier flags and key code of a modifier key.
struct ModifierInfo {
    VirtualKeyCode keyCode;
    std::uint64_t flag;
    std::uint64_t deviceBit;
};
ModifierInfo modifierInfo(ModifierKey key);

} // namespace trevlin::sim
