// The desktop's rules: which window is on screen, who is frontmost, which window is main and
// focused, and the notifications each change posts.
#include "platform/sim/SimPorts.h"

#include <algorithm>

namespace trevlin::sim {

namespace {

// Used by stall when an app has no messagingTimeout of its own. Each stalled call then adds 6
// seconds to SimState::stalled.
constexpr Seconds defaultMessagingTimeout = 6.0;

// Used only when the options give no displays. One display has a 1440×900 frame and a visible
// frame 25 points shorter, Spaces 1, 2 and 3, and Space 1 current.
std::vector<SimDisplay> defaultDisplays() {
    return {SimDisplay{
        "Built-in Display", Rect{{0, 0}, {1440, 900}}, Rect{{0, 0}, {1440, 875}}, {1, 2, 3}, 1}};
}

} // namespace

// Gives the key code, the generic modifier flag and the side-specific device bit for a key. The
// function key has no device bit. An enum value outside the cases falls through to all zeros, so
// it adds nothing to flags().
ModifierInfo modifierInfo(ModifierKey key) {
    using namespace eventFlags;
    switch (key) {
    case ModifierKey::leftCommand:
        return {55, command, leftCommandDevice};
    case ModifierKey::rightCommand:
        return {54, command, rightCommandDevice};
    case ModifierKey::leftOption:
        return {58, option, leftOptionDevice};
    case ModifierKey::rightOption:
        return {61, option, rightOptionDevice};
    case ModifierKey::leftControl:
        return {59, control, leftControlDevice};
    case ModifierKey::rightControl:
        return {62, control, rightControlDevice};
    case ModifierKey::leftShift:
        return {56, shift, leftShiftDevice};
    case ModifierKey::rightShift:
        return {60, shift, rightShiftDevice};
    case ModifierKey::function:
        return {63, function, 0};
    }
    return {0, 0, 0};
}

// Members are built in declaration order, so options is moved in before hotKeys reads
// options.hotKeyFolder.
SimState::SimState(SimOptions opts)
    : options(std::move(opts)),
      hotKeys(options.hotKeyFolder ? SymbolicHotKeyStore(*options.hotKeyFolder)
                                   : SymbolicHotKeyStore()) {
    if (options.queue) {
        queue = options.queue;
    } else {
        ownQueue = std::make_unique<VirtualQueue>(options.startTime);
        queue = ownQueue.get();
    }
    displays = options.displays.empty() ? defaultDisplays() : options.displays;
    trusted = options.trusted;
    // The adapters are built after the queue and displays exist, and each keeps a reference to
    // this state.
    accessibility = std::make_unique<SimAccessibility>(*this);
    windowServer = std::make_unique<SimWindowServer>(*this);
    workspace = std::make_unique<SimWorkspace>(*this);
    eventTap = std::make_unique<SimEventTap>(*this);
    processes = std::make_unique<SimProcesses>(*this);
    screens = std::make_unique<SimScreens>(*this);
    pointerPort = std::make_unique<SimPointer>(*this);
    log = std::make_unique<SimLog>(*this);
    ownWindows = std::make_unique<SimOwnWindows>(*this);

    // Registers the running app as an accessory app marked own. terminateApp refuses own apps and
    // closeWindow only orders their windows out. Its application element is created at once.
    AppRecord self;
    self.pid = options.ownPid;
    self.name = options.ownName;
    self.bundleIdentifier = options.ownBundleIdentifier;
    self.bundlePath = options.ownBundlePath;
    self.executablePath = options.ownExecutablePath;
    self.policy = ActivationPolicy::accessory;
    self.launchDate = queue->now();
    self.own = true;
    self.elementToken = applicationToken(self.pid);
    apps.emplace(self.pid, std::move(self));
}

SimState::~SimState() = default;

// Returns null both for unknown pids and for terminated ones, whose records stay in apps.
AppRecord* SimState::liveApp(Pid pid) {
    auto found = apps.find(pid);
    return found == apps.end() || found->second.terminated ? nullptr : &found->second;
}

const AppRecord* SimState::liveApp(Pid pid) const {
    auto found = apps.find(pid);
    return found == apps.end() || found->second.terminated ? nullptr : &found->second;
}

WindowRecord* SimState::window(WindowNumber number) {
    auto found = windows.find(number);
    return found == windows.end() ? nullptr : &found->second;
}

const WindowRecord* SimState::window(WindowNumber number) const {
    auto found = windows.find(number);
    return found == windows.end() ? nullptr : &found->second;
}

// Creates at most one application element per pid and returns the same token afterwards. Tokens
// come from nextToken, which starts at 1, so 0 never names an element. This is why
// closeButtonToken uses 0 for none.
std::uint64_t SimState::applicationToken(Pid pid) {
    auto found = applicationElements.find(pid);
    if (found != applicationElements.end()) return found->second;
    const auto token = newElement({ElementRecord::Kind::application, pid, 0});
    applicationElements.emplace(pid, token);
    return token;
}

std::uint64_t SimState::newElement(ElementRecord record) {
    const auto token = nextToken++;
    elements.emplace(token, record);
    return token;
}

// Returns the current Space of each display, with duplicates merged.
std::set<SpaceId> SimState::visibleSpaces() const {
    std::set<SpaceId> result;
    for (const auto& d : displays)
        result.insert(d.currentSpace);
    return result;
}

// A window is on screen only if its app is live and not hidden, and the window is ordered in and
// not minimized. An empty Space list means every Space. Example: a window on Space 2 while every
// display shows Space 1 is off screen.
bool SimState::isOnscreen(const WindowRecord& w) const {
    const auto* app = liveApp(w.pid);
    if (!app || app->hidden || !w.orderedIn || w.minimized) return false;
    if (w.spaces.empty()) return true;
    const auto visible = visibleSpaces();
    return std::any_of(w.spaces.begin(), w.spaces.end(),
                       [&](SpaceId s) { return visible.contains(s); });
}

// Unlike isOnscreen, this ignores whether the app is hidden or live. A minimized window is listed
// whatever its Spaces are.
bool SimState::listedForAccessibility(const WindowRecord& w) const {
    if (!w.orderedIn) return false;
    if (w.minimized || w.spaces.empty()) return true;
    const auto visible = visibleSpaces();
    return std::any_of(w.spaces.begin(), w.spaces.end(),
                       [&](SpaceId s) { return visible.contains(s); });
}

// Filters zOrder, so the result keeps front-to-back order.
std::vector<WindowNumber> SimState::windowsOf(Pid pid) const {
    std::vector<WindowNumber> result;
    for (auto number : zOrder)
        if (const auto* w = window(number); w && w->pid == pid) result.push_back(number);
    return result;
}

RunningApplication SimState::describe(const AppRecord& app) const {
    RunningApplication r;
    r.pid = app.pid;
    r.bundleIdentifier = app.bundleIdentifier;
    r.bundlePath = app.bundlePath;
    r.executablePath = app.executablePath;
    r.localizedName = app.name;
    r.isHidden = app.hidden;
    r.activationPolicy = app.policy;
    r.launchDate = app.launchDate;
    r.isTerminated = app.terminated;
    return r;
}

// Expects at least one display. An index past the end uses the last display. Example with the
// default display: top = 900 − 875 = 25 and cascade 0, so the origin is (40, 65). The next call
// gives (64, 89). Every tenth call starts the cascade over.
Rect SimState::defaultFrame(std::size_t displayIndex) {
    const auto& primary = displays.front().frame;
    const auto& d = displays[std::min(displayIndex, displays.size() - 1)];
    // Screen coordinates (y up) to window-server coordinates (y down from the primary's top).
    const double left = d.visibleFrame.minX();
    const double top = primary.maxY() - d.visibleFrame.maxY();
    const double step = 24.0 * (cascade++ % 10);
    return Rect{{left + 40 + step, top + 40 + step}, {800, 600}};
}

// ORs the generic flag and the device bit of every held modifier. Holding both Command keys
// therefore sets the command flag once and both device bits.
std::uint64_t SimState::flags() const {
    std::uint64_t result = 0;
    for (auto key : held) {
        const auto info = modifierInfo(key);
        result |= info.flag | info.deviceBit;
    }
    return result;
}

// Adds the app's timeout, or the 6-second default, to the running stalled total and returns the
// amount waited.
Seconds SimState::stall(const AppRecord& app) {
    const Seconds waited = app.messagingTimeout.value_or(defaultMessagingTimeout);
    stalled += waited;
    return waited;
}

// --- Changes -----------------------------------------------------------------------------------

void SimState::post(std::function<void()> work) {
    // Queued work holds only a weak_ptr to life. Once this state is destroyed, lock() fails and
    // the work is skipped, even though it captured this.
    queue->async([alive = std::weak_ptr<int>(life), work = std::move(work)] {
        if (alive.lock()) work();
    });
}

// An observer gets the notification only if it belongs to the same pid and registered the name on
// either the subject or the app element. An app-level registration therefore hears about every
// window of that app. At run time the observer is looked up again by id, so one removed in the
// meantime gets nothing.
void SimState::postAccessibility(Pid pid, std::uint64_t subject, std::string_view notification) {
    const auto appToken = applicationToken(pid);
    const std::string name(notification);
    for (const auto& [id, observer] : observers) {
        if (observer.pid != pid) continue;
        if (!observer.registrations.contains(std::pair{subject, name}) &&
            !observer.registrations.contains(std::pair{appToken, name}))
            continue;
        post([this, id = id, subject, name] {
            auto found = observers.find(id);
            if (found == observers.end()) return;
            auto callback = found->second.callback; // the callback may remove its observer
            if (callback) callback(Element(subject), name);
        });
    }
}

// The app description is taken when posting, not when the event is delivered. apps.find is used
// instead of liveApp so that a terminated app is still described, with isTerminated set.
// Cancellation is checked at delivery time.
void SimState::postWorkspace(WorkspaceEvent::Kind kind, std::optional<Pid> pid) {
    WorkspaceEvent event{kind, std::nullopt};
    if (pid) {
        auto found = apps.find(*pid);
        if (found != apps.end()) event.app = describe(found->second);
    }
    for (const auto& [handle, handler] : workspaceSubscribers) {
        post([handle = handle, handler = handler, event] {
            if (!handle.isCancelled()) handler(event);
        });
    }
}

// The key window is the focused window of the frontmost app, if that app is live and not hidden
// and the window is ordered in and not minimized. Subscribers are told only on a change, and only
// when the new key window belongs to the own app. lastKeyWindow still tracks foreign windows, so
// returning from another app to the same own window reports it again.
void SimState::checkKeyWindow() {
    std::optional<std::pair<Pid, WindowNumber>> key;
    if (frontmost) {
        const auto* app = liveApp(*frontmost);
        if (app && !app->hidden && app->focused) {
            const auto* w = window(*app->focused);
            if (w && w->orderedIn && !w->minimized) key = std::pair{app->pid, w->number};
        }
    }
    if (key == lastKeyWindow) return;
    lastKeyWindow = key;
    if (!key) return;
    const auto* app = liveApp(key->first);
    if (!app || !app->own) return;
    const auto* w = window(key->second);
    OwnWindow own{w->number,      w->title,       w->orderedIn && !w->minimized && !app->hidden,
                  w->minimized,   w->titled,      w->panel,
                  w->normalLevel, w->canBecomeKey};
    for (const auto& [handle, handler] : keySubscribers) {
        post([handle = handle, handler = handler, own] {
            if (!handle.isCancelled()) handler(own);
        });
    }
}

// Returns 0 for an unknown or terminated pid. Window numbers start at 100, so 0 never names a
// window. The close button gets its own element only when requested.
WindowNumber SimState::openWindow(Pid pid, std::string title, const WindowOptions& o) {
    auto* app = liveApp(pid);
    if (!app) return 0;
    WindowRecord w;
    w.number = nextWindow++;
    w.pid = pid;
    w.elementToken = newElement({ElementRecord::Kind::window, pid, w.number});
    if (o.closeButton)
        w.closeButtonToken = newElement({ElementRecord::Kind::closeButton, pid, w.number});
    w.title = std::move(title);
    w.subrole = o.subrole;
    w.frame = o.frame ? *o.frame : defaultFrame(o.display);
    w.layer = o.layer;
    w.alpha = o.alpha;
    // Clamped like defaultFrame, so an out-of-range display index uses the last display.
    const auto& display = displays[std::min(o.display, displays.size() - 1)];
    w.spaces = o.spaces ? *o.spaces : std::vector<SpaceId>{display.currentSpace};
    w.titled = o.titled;
    w.panel = o.panel;
    w.normalLevel = o.normalLevel;
    w.canBecomeKey = o.canBecomeKey;
    const auto number = w.number;
    const auto token = w.elementToken;
    windows.emplace(number, std::move(w));
    // The reverse search finds the app's backmost window, and base() points just past it, so the
    // new window goes directly behind it. Every zOrder entry has a record here, which makes the
    // dereference of window(n) valid.
    if (o.inBackground) {
        // Behind the app's other windows.
        auto place = std::find_if(zOrder.rbegin(), zOrder.rend(),
                                  [&](WindowNumber n) { return window(n)->pid == pid; });
        zOrder.insert(place.base(), number);
    } else {
        zOrder.insert(zOrder.begin(), number);
    }
    // The windowCreated notification is queued before any main-window or focus notification for
    // this window.
    postAccessibility(pid, token, ax::windowCreated);
    // A minimized, background or non-key window does not take main or focus from the window the
    // app already has.
    if (o.minimized) {
        window(number)->minimized = true;
    } else if (!o.inBackground && o.canBecomeKey) {
        setMain(*app, number);
        setFocused(*app, number);
    }
    // Fills an empty main or focused slot from the app's frontmost usable window. This covers, for
    // example, an app's first window opened in the background.
    if (!app->main || !app->focused) refocus(*app);
    return number;
}

// With notify false, as used by terminateApp, no elementDestroyed notification is sent and refocus
// is skipped. Registrations on the window's token and on its close-button token are dropped, so
// later notifications cannot match them.
void SimState::destroyWindow(WindowNumber number, bool notify) {
    auto* w = window(number);
    if (!w) return;
    const Pid pid = w->pid;
    const auto token = w->elementToken;
    const auto closeToken = w->closeButtonToken;
    if (notify) postAccessibility(pid, token, ax::elementDestroyed);
    for (auto& [id, observer] : observers) {
        std::erase_if(observer.registrations,
                      [&](const auto& r) { return r.first == token || r.first == closeToken; });
    }
    windows.erase(number);
    std::erase(zOrder, number);
    // Drops a pending key focus that pointed at this window.
    if (auto pending = pendingKeyFocus.find(pid);
        pending != pendingKeyFocus.end() && pending->second == number)
        pendingKeyFocus.erase(pending);
    if (auto* app = liveApp(pid)) {
        if (app->main == number) app->main.reset();
        if (app->focused == number) app->focused.reset();
        // refocus runs only when notifying. terminateApp clears main and focused itself.
        if (notify) refocus(*app);
    }
    // Runs whether or not notify is set, because this window may have been the key window.
    checkKeyWindow();
}

// A foreign window is destroyed with notifications. An own window keeps its record and tokens, so
// closing it a second time does nothing.
void SimState::closeWindow(WindowNumber number) {
    auto* w = window(number);
    if (!w) return;
    auto* app = liveApp(w->pid);
    if (app && app->own) {
        // Trevlin's windows are created once and only ordered out when closed.
        if (!w->orderedIn) return;
        w->orderedIn = false;
        if (app->main == number) app->main.reset();
        if (app->focused == number) app->focused.reset();
        refocus(*app);
        checkKeyWindow();
        return;
    }
    destroyWindow(number, true);
}

// Does nothing if the state is unchanged or the app is not live. Minimizing gives main and focus
// to another window. Deminiaturizing makes the window current: front, main and focused.
void SimState::setMinimized(WindowNumber number, bool minimized) {
    auto* w = window(number);
    if (!w || w->minimized == minimized) return;
    auto* app = liveApp(w->pid);
    if (!app) return;
    w->minimized = minimized;
    if (minimized) {
        postAccessibility(w->pid, w->elementToken, ax::windowMiniaturized);
        if (app->main == number) app->main.reset();
        if (app->focused == number) app->focused.reset();
        refocus(*app);
    } else {
        postAccessibility(w->pid, w->elementToken, ax::windowDeminiaturized);
        makeCurrent(*app, number);
    }
    checkKeyWindow();
}

// Setting the same title posts no titleChanged notification.
void SimState::setTitle(WindowNumber number, std::string title) {
    auto* w = window(number);
    if (!w || w->title == title) return;
    w->title = std::move(title);
    postAccessibility(w->pid, w->elementToken, ax::titleChanged);
}

// Moves one window to the front and keeps the others in order. Example: [5, 7, 9] with 9 brought
// forward becomes [9, 5, 7]. A number not in zOrder changes nothing.
void SimState::bringToFront(WindowNumber number) {
    auto found = std::find(zOrder.begin(), zOrder.end(), number);
    if (found == zOrder.end()) return;
    std::rotate(zOrder.begin(), found, found + 1);
}

// Moves every window of the app ahead of all others, keeping the order within each group. Example:
// [5a, 7b, 9a] becomes [5a, 9a, 7b].
void SimState::bringAppToFront(Pid pid) {
    std::stable_partition(zOrder.begin(), zOrder.end(), [&](WindowNumber n) {
        const auto* w = window(n);
        return w && w->pid == pid;
    });
}

// Clearing or repeating the main window posts nothing. The key window is not rechecked here
// because it depends only on focus.
void SimState::setMain(AppRecord& app, std::optional<WindowNumber> number) {
    if (app.main == number) return;
    app.main = number;
    if (number)
        if (const auto* w = window(*number))
            postAccessibility(app.pid, w->elementToken, ax::mainWindowChanged);
}

// Every real change rechecks the key window. Only a set value posts focusedWindowChanged.
void SimState::setFocused(AppRecord& app, std::optional<WindowNumber> number) {
    if (app.focused == number) return;
    app.focused = number;
    if (number)
        if (const auto* w = window(*number))
            postAccessibility(app.pid, w->elementToken, ax::focusedWindowChanged);
    checkKeyWindow();
}

void SimState::makeCurrent(AppRecord& app, WindowNumber number) {
    bringToFront(number);
    setMain(app, number);
    setFocused(app, number);
}

// Leaves both slots alone when both are usable. Otherwise the app's frontmost usable window that
// can become key replaces whichever slot is unusable. With no candidate, the slot is cleared
// without any notification.
void SimState::refocus(AppRecord& app) {
    auto usable = [&](std::optional<WindowNumber> n) {
        const auto* w = n ? window(*n) : nullptr;
        return w && w->orderedIn && !w->minimized;
    };
    if (usable(app.main) && usable(app.focused)) return;
    std::optional<WindowNumber> next;
    for (auto n : windowsOf(app.pid)) {
        if (usable(n) && window(n)->canBecomeKey) {
            next = n;
            break;
        }
    }
    if (!usable(app.main)) {
        if (next)
            setMain(app, next);
        else
            app.main.reset();
    }
    if (!usable(app.focused)) {
        if (next)
            setFocused(app, next);
        else
            app.focused.reset();
    }
    checkKeyWindow();
}

// Setting a pid moves it to the front of activationHistory, drops its pending key focus and posts
// activated. Clearing the frontmost app posts no workspace event.
void SimState::setFrontmost(std::optional<Pid> pid) {
    if (frontmost == pid) return;
    frontmost = pid;
    if (pid) {
        std::erase(activationHistory, *pid);
        activationHistory.insert(activationHistory.begin(), *pid);
        pendingKeyFocus.erase(*pid);
        postWorkspace(WorkspaceEvent::Kind::activated, pid);
    }
    checkKeyWindow();
}

// Unhides the app and raises all of its windows before refocusing. The order matters:
// setFrontmost, called last, checks the key window against the app's new focus.
void SimState::userActivate(Pid pid) {
    auto* app = liveApp(pid);
    if (!app) return;
    app->hidden = false;
    bringAppToFront(pid);
    refocus(*app);
    setFrontmost(pid);
}

// Acts only when the leaving app is frontmost. It walks activationHistory most recent first and
// activates the first live, unhidden, regular app. If there is none, no app is frontmost.
void SimState::activateNext(Pid leaving) {
    if (frontmost != leaving) return;
    for (auto pid : activationHistory) {
        if (pid == leaving) continue;
        const auto* app = liveApp(pid);
        if (app && !app->hidden && app->policy == ActivationPolicy::regular) {
            userActivate(pid);
            return;
        }
    }
    frontmost.reset();
    checkKeyWindow();
}

// A hidden app loses frontmost to the next candidate. Its own focus is kept for when it is
// unhidden.
void SimState::hideApp(Pid pid) {
    auto* app = liveApp(pid);
    if (!app || app->hidden) return;
    app->hidden = true;
    activateNext(pid);
    checkKeyWindow();
}

// Unhiding does not activate the app or raise its windows.
void SimState::unhideApp(Pid pid) {
    auto* app = liveApp(pid);
    if (!app || !app->hidden) return;
    app->hidden = false;
    checkKeyWindow();
}

// The own app is never terminated. Its record stays, marked terminated, so liveApp ignores it from
// then on. Secure input held by the app is released.
void SimState::terminateApp(Pid pid, bool notify) {
    auto* app = liveApp(pid);
    if (!app || app->own) return;
    // The process is gone: its windows vanish without Accessibility notifications.
    for (auto number : windowsOf(pid))
        destroyWindow(number, false);
    app->terminated = true;
    app->focused.reset();
    app->main.reset();
    pendingKeyFocus.erase(pid);
    if (secureInputHolder == pid) {
        secureInput = false;
        secureInputHolder.reset();
    }
    // Runs before the pid leaves the history. It skips the leaving pid anyway, and it only acts if
    // that pid was frontmost.
    activateNext(pid);
    std::erase(activationHistory, pid);
    // Posted after terminated is set, so the event describes the app as terminated.
    if (notify) postWorkspace(WorkspaceEvent::Kind::terminated, pid);
}

// Switches the first display that lists the Space. An unknown Space, or one already current there,
// changes nothing.
void SimState::switchToSpace(SpaceId space) {
    auto display = std::find_if(displays.begin(), displays.end(), [&](const SimDisplay& d) {
        return std::find(d.spaces.begin(), d.spaces.end(), space) != d.spaces.end();
    });
    if (display == displays.end() || display->currentSpace == space) return;
    display->currentSpace = space;
    postWorkspace(WorkspaceEvent::Kind::activeSpaceChanged, std::nullopt);
    // As on a real desktop, the app of the frontmost window on the new Space becomes active.
    for (auto number : zOrder) {
        const auto* w = window(number);
        // isOnscreen now sees the new current Space. Windows on every Space have an empty list and
        // are skipped by the next check.
        if (!w || w->layer != 0 || !isOnscreen(*w)) continue;
        if (std::find(w->spaces.begin(), w->spaces.end(), space) == w->spaces.end()) continue;
        auto* app = liveApp(w->pid);
        if (!app || app->policy != ActivationPolicy::regular) continue;
        if (frontmost != app->pid) {
            makeCurrent(*app, number);
            setFrontmost(app->pid);
        }
        // Stops at the first qualifying window even if its app is already frontmost.
        break;
    }
    checkKeyWindow();
}

// A window whose Spaces no display lists changes nothing. Otherwise the first of its Spaces that
// some display has is switched to.
void SimState::showSpaceOf(WindowNumber number) {
    const auto* w = window(number);
    if (!w || w->spaces.empty()) return; // on every Space
    const auto visible = visibleSpaces();
    if (std::any_of(w->spaces.begin(), w->spaces.end(),
                    [&](SpaceId s) { return visible.contains(s); }))
        return;
    const std::vector<SpaceId> spaces = w->spaces; // switching may change the record
    for (SpaceId space : spaces) {
        const bool shownSomewhere =
            std::any_of(displays.begin(), displays.end(), [&](const SimDisplay& d) {
                return std::find(d.spaces.begin(), d.spaces.end(), space) != d.spaces.end();
            });
        if (shownSomewhere) {
            switchToSpace(space);
            return;
        }
    }
}

// --- Keyboard ----------------------------------------------------------------------------------

void SimState::deliver(const TapEvent& event) {
    // Counts presses of the system's own switcher shortcuts when the hot-key store reports them
    // enabled or has no answer. Example: Command+Shift with key code 48 selects hot key 2. With
    // Option or Control also held, nothing counts.
    if (event.type == TapEventType::keyDown) {
        // The system's own switcher shortcuts react whatever the taps do: that is why they are
        // switched off while Trevlin handles the same keys.
        const auto f = event.flags;
        const bool commandOnly =
            (f & eventFlags::command) && !(f & eventFlags::option) && !(f & eventFlags::control);
        const bool shift = f & eventFlags::shift;
        std::optional<SymbolicHotKeyId> hotkey;
        if (commandOnly && event.keyCode == 48) hotkey = shift ? 2 : 1;
        if (commandOnly && event.keyCode == 50 && !shift) hotkey = 6;
        if (hotkey && hotKeys.isEnabled(*hotkey).value_or(true)) ++systemSwitcher;
    }
    const bool typed = event.type == TapEventType::keyDown || event.type == TapEventType::keyUp;
    // While secure input is on, key events bypass every tap but are still recorded. Taps run over
    // a snapshot of ids, so a tap removed by an earlier callback is skipped and one added during
    // delivery does not run.
    if (!(secureInput && typed)) {
        std::vector<EventTap::Id> ids;
        for (const auto& [id, tap] : taps)
            ids.push_back(id);
        for (auto id : ids) {
            auto found = taps.find(id);
            if (found == taps.end() || !found->second.enabled) continue;
            auto callback = found->second.callback; // the callback may invalidate its own tap
            // The first tap that swallows the event stops it, and the event is then not recorded
            // as delivered.
            if (callback && callback(event) == TapVerdict::swallow) return;
        }
    }
    // Records the event together with whichever app was frontmost when it arrived.
    delivered.push_back({frontmost, event});
}

// First disables every enabled tap, then sends each of them one report carrying the current
// modifier flags. Taps that were already disabled get no report.
void SimState::reportTapDisabled(TapEventType type) {
    std::vector<EventTap::Id> ids;
    for (auto& [id, tap] : taps) {
        if (!tap.enabled) continue;
        tap.enabled = false;
        ids.push_back(id);
    }
    TapEvent report;
    report.type = type;
    report.flags = flags();
    for (auto id : ids) {
        auto found = taps.find(id);
        if (found == taps.end()) continue;
        auto callback = found->second.callback;
        if (callback) callback(report);
    }
}

} // namespace trevlin::sim
