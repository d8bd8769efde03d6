// Each port of the simulated desktop: checks the call the way the platform does (permission,
// element validity, an app that stopped answering, injected faults) and then applies it to the
// desktop's state.
#include "platform/sim/SimPorts.h"

#include "platform/sim/EventRecordDecoder.h"

#include <algorithm>
#include <array>

namespace trevlin::sim {

namespace {

constexpr std::array knownNotifications{
    ax::windowCreated,
    ax::focusedWindowChanged,
    ax::mainWindowChanged,
    ax::elementDestroyed,
    ax::titleChanged,
    ax::windowMiniaturized,
    ax::windowDeminiaturized,
    std::string_view("AXWindowMoved"),
    std::string_view("AXWindowResized"),
    std::string_view("AXApplicationActivated"),
    std::string_view("AXApplicationDeactivated"),
    std::string_view("AXApplicationHidden"),
    std::string_view("AXApplicationShown"),
    std::string_view("AXFocusedUIElementChanged"),
};

bool isKnownNotification(std::string_view name) {
    return std::find(knownNotifications.begin(), knownNotifications.end(), name) !=
           knownNotifications.end();
}

} // namespace

// --- Accessibility -----------------------------------------------------------------------------

SimAccessibility::Target SimAccessibility::resolve(Element element) {
    // The order of checks sets which error a caller sees: an unknown token gives invalidElement
    // even without trust, and missing trust gives apiDisabled before the app's liveness is looked
    // at.
    Target t;
    auto found = s_.elements.find(element.token());
    if (found == s_.elements.end()) {
        t.error = AxError::invalidElement;
        return t;
    }
    if (!s_.trusted) {
        t.error = AxError::apiDisabled;
        return t;
    }
    t.element = &found->second;
    // When liveApp finds no app for the element's pid, the element counts as stale.
    t.app = s_.liveApp(found->second.pid);
    if (!t.app) {
        t.error = AxError::invalidElement;
        return t;
    }
    // Window and close-button elements also need their window record, and a close button must
    // still be its window's current button: a token from an earlier button gives invalidElement.
    if (found->second.kind != ElementRecord::Kind::application) {
        t.window = s_.window(found->second.window);
        if (!t.window || (found->second.kind == ElementRecord::Kind::closeButton &&
                          t.window->closeButtonToken != element.token())) {
            t.error = AxError::invalidElement;
            return t;
        }
    }
    // An unresponsive app still gets a filled Target, but the call stalls and every caller stops
    // on the cannotComplete error.
    if (t.app->unresponsive) {
        s_.stall(*t.app);
        t.error = AxError::cannotComplete;
    }
    return t;
}

Element SimAccessibility::applicationElement(Pid pid) {
    return Element(s_.applicationToken(pid));
}

// Looks only at the element table, so it answers even without trust and for apps that are no
// longer live.
std::optional<Pid> SimAccessibility::pid(Element element) {
    auto found = s_.elements.find(element.token());
    if (found == s_.elements.end()) return std::nullopt;
    return found->second.pid;
}

std::optional<AttributeValue> SimAccessibility::attribute(Element element, std::string_view name) {
    auto t = resolve(element);
    if (t.error != AxError::success) return std::nullopt;
    // Injected read failures, app-wide, per attribute name on the app, or per name on the window,
    // look the same as an attribute the element lacks.
    if (t.app->readsFail || t.app->failingReads.contains(name)) return std::nullopt;
    if (t.window && t.window->failingReads.contains(name)) return std::nullopt;

    // Turns an app's optional main or focused window number into that window's element, or nothing
    // when no number is set or the window record is gone.
    auto elementOf = [&](std::optional<WindowNumber> n) -> std::optional<AttributeValue> {
        const auto* w = n ? s_.window(*n) : nullptr;
        if (!w) return std::nullopt;
        return Element(w->elementToken);
    };

    switch (t.element->kind) {
    case ElementRecord::Kind::application: {
        const auto& app = *t.app;
        if (name == ax::role) return std::string(ax::applicationRole);
        if (name == ax::title) return app.name;
        if (name == ax::hidden) return app.hidden;
        if (name == ax::frontmost) return s_.frontmost == app.pid;
        if (name == ax::focusedWindow) return elementOf(app.focused);
        if (name == ax::mainWindow) return elementOf(app.main);
        // Only windows that listedForAccessibility accepts appear, in the order windowsOf gives
        // them.
        if (name == ax::windows) {
            std::vector<Element> list;
            for (auto n : s_.windowsOf(app.pid)) {
                const auto* w = s_.window(n);
                if (s_.listedForAccessibility(*w)) list.emplace_back(w->elementToken);
            }
            return list;
        }
        return std::nullopt;
    }
    case ElementRecord::Kind::window: {
        const auto& w = *t.window;
        if (name == ax::role) return std::string(ax::windowRole);
        if (name == ax::subrole) {
            if (!w.subrole) return std::nullopt;
            return *w.subrole;
        }
        if (name == ax::title) return w.title;
        if (name == ax::minimized) return w.minimized;
        // Main and focused are not stored on the window; they are read from the owning app's main
        // and focused numbers.
        if (name == ax::main) return t.app->main == w.number;
        if (name == ax::focused) return t.app->focused == w.number;
        if (name == ax::position) return w.frame.origin;
        if (name == ax::size) return w.frame.size;
        if (name == ax::closeButton) {
            // A zero token marks a window without a close button.
            if (w.closeButtonToken == 0) return std::nullopt;
            return Element(w.closeButtonToken);
        }
        return std::nullopt;
    }
    case ElementRecord::Kind::closeButton:
        if (name == ax::role) return std::string(ax::buttonRole);
        if (name == ax::subrole) return std::string(ax::closeButtonSubrole);
        return std::nullopt;
    }
    return std::nullopt;
}

AxError SimAccessibility::setAttribute(Element element, std::string_view name,
                                       const AttributeValue& value) {
    auto t = resolve(element);
    if (t.error != AxError::success) return t.error;
    // Null when the value is not a bool, so every boolean attribute below answers illegalArgument
    // for other value types.
    const auto* flag = std::get_if<bool>(&value);

    if (t.element->kind == ElementRecord::Kind::application) {
        if (name == ax::hidden) {
            if (!flag) return AxError::illegalArgument;
            if (*flag)
                s_.hideApp(t.app->pid);
            else
                s_.unhideApp(t.app->pid);
            return AxError::success;
        }
        if (name == ax::frontmost) {
            if (!flag) return AxError::illegalArgument;
            // Setting frontmost to false is accepted and changes nothing.
            if (*flag) s_.userActivate(t.app->pid);
            return AxError::success;
        }
        return AxError::attributeUnsupported;
    }
    // Close buttons have no settable attributes.
    if (t.element->kind != ElementRecord::Kind::window) return AxError::attributeUnsupported;

    auto& w = *t.window;
    const WindowNumber number = w.number;
    if (name == ax::minimized) {
        if (!flag) return AxError::illegalArgument;
        s_.setMinimized(number, *flag);
        return AxError::success;
    }
    if (name == ax::main) {
        if (!flag) return AxError::illegalArgument;
        // Setting main on a window that is ordered out or minimized, or setting it to false,
        // succeeds without changing anything.
        if (*flag && w.orderedIn && !w.minimized) {
            s_.bringToFront(number);
            s_.setMain(*t.app, number);
        }
        return AxError::success;
    }
    if (name == ax::focused) {
        if (!flag) return AxError::illegalArgument;
        // Unlike main, focusing does not bring the window to the front.
        if (*flag && w.orderedIn && !w.minimized) s_.setFocused(*t.app, number);
        return AxError::success;
    }
    if (name == ax::position) {
        const auto* p = std::get_if<Point>(&value);
        if (!p) return AxError::illegalArgument;
        // Position and size are written straight into the frame, with no bounds check and no other
        // state updated.
        w.frame.origin = *p;
        return AxError::success;
    }
    if (name == ax::size) {
        const auto* size = std::get_if<Size>(&value);
        if (!size) return AxError::illegalArgument;
        w.frame.size = *size;
        return AxError::success;
    }
    return AxError::attributeUnsupported;
}

AxError SimAccessibility::performAction(Element element, std::string_view action) {
    auto t = resolve(element);
    if (t.error != AxError::success) return t.error;
    if (t.element->kind == ElementRecord::Kind::window && action == ax::raiseAction) {
        // Raising orders the window above its siblings and makes it the app's main window; it
        // neither activates the app nor makes the window key.
        if (t.window->orderedIn && !t.window->minimized) {
            s_.bringToFront(t.window->number);
            s_.setMain(*t.app, t.window->number);
        }
        // Raising a minimized or ordered-out window still reports success.
        return AxError::success;
    }
    if (t.element->kind == ElementRecord::Kind::closeButton && action == ax::pressAction) {
        s_.closeWindow(t.window->number);
        return AxError::success;
    }
    // Any other pairing of element kind and action, such as press on a window, lands here.
    return AxError::actionUnsupported;
}

// Needs neither trust nor a responsive app, since it skips resolve; any element's token finds its
// app through the element's pid.
AxError SimAccessibility::setMessagingTimeout(Element application, Seconds timeout) {
    auto found = s_.elements.find(application.token());
    if (found == s_.elements.end()) return AxError::invalidElement;
    // Written as a negation so NaN is rejected along with negative values.
    if (!(timeout >= 0)) return AxError::illegalArgument;
    // The timeout set on an app's element governs calls on all of that app's elements.
    auto app = s_.apps.find(found->second.pid);
    if (app == s_.apps.end()) return AxError::invalidElement;
    // Zero clears the timeout back to unset; for example 2.5 stores 2.5 and a later 0 removes it.
    app->second.messagingTimeout = timeout > 0 ? std::optional<Seconds>(timeout) : std::nullopt;
    return AxError::success;
}

std::optional<Observer> SimAccessibility::createObserver(Pid pid, ObserverCallback callback) {
    // Fails without trust, for an empty callback, for an app that is not live, and when creation
    // failure is injected for the app.
    if (!s_.trusted || !callback) return std::nullopt;
    const auto* app = s_.liveApp(pid);
    if (!app || app->observerCreationFails) return std::nullopt;
    // Ids come from a counter that only grows, so an id is not handed out twice.
    const auto id = s_.nextObserver++;
    s_.observers.emplace(id, ObserverRecord{pid, std::move(callback), {}});
    return Observer(id);
}

AxError SimAccessibility::addNotification(Observer observer, Element element,
                                          std::string_view notification) {
    // The observer is checked before the element, so an unknown observer reports invalidObserver
    // even for an invalid element.
    auto found = s_.observers.find(observer.token());
    if (found == s_.observers.end()) return AxError::invalidObserver;
    auto t = resolve(element);
    if (t.error != AxError::success) return t.error;
    // An observer can only watch elements of the process it was created for.
    if (t.element->pid != found->second.pid) return AxError::illegalArgument;
    // Injected failures count down: with 2, the next two calls answer cannotComplete and the third
    // goes through. This runs before the name check, so an unknown name still uses one up.
    if (t.app->subscriptionFailures > 0) {
        --t.app->subscriptionFailures;
        return AxError::cannotComplete;
    }
    if (!isKnownNotification(notification)) return AxError::notificationUnsupported;
    // Registrations are unique (element token, name) pairs, so registering the same pair twice
    // reports notificationAlreadyRegistered.
    const bool added =
        found->second.registrations.emplace(element.token(), std::string(notification)).second;
    return added ? AxError::success : AxError::notificationAlreadyRegistered;
}

AxError SimAccessibility::removeNotification(Observer observer, Element element,
                                             std::string_view notification) {
    // Does not resolve the element, so a registration can be removed after its element or app is
    // gone, or without trust.
    auto found = s_.observers.find(observer.token());
    if (found == s_.observers.end()) return AxError::invalidObserver;
    auto& registrations = found->second.registrations;
    auto registration = registrations.find(std::pair{element.token(), std::string(notification)});
    if (registration == registrations.end()) return AxError::notificationNotRegistered;
    registrations.erase(registration);
    return AxError::success;
}

void SimAccessibility::removeObserver(Observer observer) {
    s_.observers.erase(observer.token());
}

bool SimAccessibility::isProcessTrusted() {
    return s_.trusted;
}

bool SimAccessibility::isProcessTrustedPrompting() {
    // Each prompt made while untrusted is counted; prompting never grants trust.
    if (!s_.trusted) ++s_.prompts;
    return s_.trusted;
}

// --- Window server -----------------------------------------------------------------------------

std::vector<WindowListEntry> SimWindowServer::windowList() {
    std::vector<WindowListEntry> list;
    // An injected failure returns an empty list, the same answer as a desktop with no windows.
    if (s_.windowListFails) return list;
    // Entries follow the order of s_.zOrder; numbers without a record and windows omitted from the
    // list are skipped.
    for (auto number : s_.zOrder) {
        const auto* w = s_.window(number);
        if (!w || w->omittedFromList) continue;
        WindowListEntry e;
        e.number = w->number;
        e.ownerPid = w->pid;
        e.layer = w->layer;
        e.bounds = w->frame;
        e.alpha = w->alpha;
        e.isOnscreen = s_.isOnscreen(*w);
        // An owner that is not live leaves ownerName at its default.
        if (const auto* app = s_.liveApp(w->pid)) e.ownerName = app->name;
        list.push_back(std::move(e));
    }
    return list;
}

std::vector<DisplaySpaces> SimWindowServer::displaySpaces() {
    std::vector<DisplaySpaces> list;
    if (s_.spaceQueriesFail) return list;
    for (const auto& d : s_.displays)
        list.push_back({d.name, d.currentSpace, d.spaces});
    return list;
}

std::vector<SpaceId> SimWindowServer::spacesOfWindow(WindowNumber number) {
    const auto* w = s_.window(number);
    // Unknown windows and failing space queries both give an empty list.
    if (s_.spaceQueriesFail || !w) return {};
    return w->spaces;
}

std::optional<WindowNumber> SimWindowServer::windowNumber(Element element) {
    auto found = s_.elements.find(element.token());
    // Only window elements have a number, and the element kind is checked before trust, the
    // reverse of resolve's order.
    if (found == s_.elements.end() || found->second.kind != ElementRecord::Kind::window)
        return std::nullopt;
    if (!s_.trusted) return std::nullopt;
    const auto* app = s_.liveApp(found->second.pid);
    const auto* w = s_.window(found->second.window);
    if (!app || !w) return std::nullopt;
    if (app->unresponsive) {
        s_.stall(*app);
        return std::nullopt;
    }
    // Injected number reads: fails gives no number, zero gives 0, and answers gives the real
    // number.
    switch (w->numberRead) {
    case WindowRecord::NumberRead::fails:
        return std::nullopt;
    case WindowRecord::NumberRead::zero:
        return WindowNumber{0};
    case WindowRecord::NumberRead::answers:
        break;
    }
    return w->number;
}

bool SimWindowServer::makeFrontmost(Pid pid, WindowNumber number) {
    auto* app = s_.liveApp(pid);
    if (!app) return false;
    // The app is unhidden first in both branches.
    s_.unhideApp(pid);
    // Number 0 brings the whole app forward instead of a single window.
    if (number != 0) {
        // Only the named window comes forward; it becomes the app's main window. Key focus comes
        // from the event records.
        const auto* w = s_.window(number);
        // A window that is not the app's, or is ordered out or minimized, is skipped silently; the
        // app still becomes frontmost and the call still answers true.
        if (w && w->pid == pid && w->orderedIn && !w->minimized) {
            s_.bringToFront(number);
            s_.setMain(*app, number);
            // As on the real desktop, a window on a Space no display shows brings its Space
            // forward.
            s_.showSpaceOf(number);
        }
    } else {
        s_.bringAppToFront(pid);
        s_.refocus(*app);
    }
    // Frontmost is set only after the windows are reordered, and the key window is checked last so
    // it sees both changes.
    s_.setFrontmost(pid);
    s_.checkKeyWindow();
    return true;
}

bool SimWindowServer::postEventRecord(Pid pid, const EventRecord& record) {
    // Every record is kept, even one sent to a process that is not live; only then does the call
    // answer false.
    s_.eventRecords.emplace_back(pid, record);
    auto* app = s_.liveApp(pid);
    if (!app) return false;
    const auto decoded = decodeKeyFocusRecord(record);
    if (!decoded) return true; // delivered, but meaningless to the process
    const auto* w = s_.window(decoded->window);
    if (!w || w->pid != pid) return true;
    // A first record only remembers its window per pid, replacing any earlier one; any other phase
    // value is taken as the second record.
    if (decoded->phase == 1) {
        s_.pendingKeyFocus[pid] = decoded->window;
        return true;
    }
    // The second record completes the pair that the first one began.
    auto pending = s_.pendingKeyFocus.find(pid);
    // The second record must name the pending window: first 7 then second 7 makes 7 main and
    // focused, but first 7 then second 9 does nothing and leaves 7 pending.
    if (pending == s_.pendingKeyFocus.end() || pending->second != decoded->window) return true;
    s_.pendingKeyFocus.erase(pending);
    // The pending entry is consumed even when the window is ordered out or minimized and so gets
    // neither main nor focus.
    if (w->orderedIn && !w->minimized) {
        s_.setMain(*app, decoded->window);
        s_.setFocused(*app, decoded->window);
    }
    return true;
}

bool SimWindowServer::setSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey, bool enabled) {
    return s_.hotKeys.setEnabled(hotkey, enabled);
}

std::optional<bool> SimWindowServer::isSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey) {
    return s_.hotKeys.isEnabled(hotkey);
}

bool SimWindowServer::isSecureInputEnabled() {
    return s_.secureInput;
}

std::optional<Pid> SimWindowServer::secureInputHolder() {
    if (!s_.secureInput) return std::nullopt;
    // A holder is only reported while secure input is on.
    return s_.secureInputHolder;
}

// --- Workspace ---------------------------------------------------------------------------------

std::vector<RunningApplication> SimWorkspace::runningApplications() {
    std::vector<RunningApplication> list;
    // Terminated apps are left out; order follows the keys of s_.apps.
    for (const auto& [pid, app] : s_.apps)
        if (!app.terminated) list.push_back(s_.describe(app));
    return list;
}

std::optional<RunningApplication> SimWorkspace::application(Pid pid) {
    auto found = s_.apps.find(pid);
    // Unlike runningApplications, this also describes terminated apps still held in s_.apps.
    if (found == s_.apps.end()) return std::nullopt;
    return s_.describe(found->second);
}

std::optional<RunningApplication> SimWorkspace::frontmostApplication() {
    if (!s_.frontmost) return std::nullopt;
    // A frontmost pid whose app is no longer live gives no application.
    const auto* app = s_.liveApp(*s_.frontmost);
    if (!app) return std::nullopt;
    return s_.describe(*app);
}

std::optional<AppIcon> SimWorkspace::icon(Pid pid) {
    auto found = s_.apps.find(pid);
    if (found == s_.apps.end()) return std::nullopt;
    // A plain square in a colour of the app's own, enough to tell icons apart.
    const auto hash = std::hash<std::string>{}(found->second.name);
    const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(hash & 0xFFFFFFu);
    return AppIcon{16, 16, std::vector<std::uint32_t>(16 * 16, colour)};
}

Cancellable SimWorkspace::subscribe(std::function<void(const WorkspaceEvent&)> handler) {
    auto handle = Cancellable::make();
    // An empty handler is not stored, but a handle is still returned.
    if (handler) s_.workspaceSubscribers.emplace_back(handle, std::move(handler));
    return handle;
}

bool SimWorkspace::hide(Pid pid) {
    if (!s_.liveApp(pid)) return false;
    s_.hideApp(pid);
    return true;
}

bool SimWorkspace::unhide(Pid pid) {
    if (!s_.liveApp(pid)) return false;
    s_.unhideApp(pid);
    return true;
}

bool SimWorkspace::terminate(Pid pid) {
    const auto* app = s_.liveApp(pid);
    // The own process is never terminated through here, and an app that refuses to quit answers
    // true yet keeps running.
    if (!app || app->own) return false;
    if (!app->refusesQuit) s_.terminateApp(pid, true);
    return true;
}

bool SimWorkspace::activate(Pid pid, bool) {
    if (!s_.liveApp(pid)) return false;
    s_.userActivate(pid);
    return true;
}

bool SimWorkspace::openApplication(const std::string& bundlePath) {
    // The first running app in s_.apps with a matching bundle path is asked to reopen and
    // activated; nothing is launched when none matches.
    for (auto& [pid, app] : s_.apps) {
        if (app.terminated || app.bundlePath != bundlePath) continue;
        ++app.reopenRequests;
        s_.userActivate(pid);
        return true;
    }
    return false;
}

bool SimWorkspace::openURL(const std::string& url) {
    // URLs are only recorded, and the call always succeeds.
    s_.urls.push_back(url);
    return true;
}

bool SimWorkspace::reduceMotion() {
    return s_.reduceMotion;
}

// --- Event tap ---------------------------------------------------------------------------------

std::optional<EventTap::Id> SimEventTap::create(TapCallback callback) {
    // New taps start enabled; creation fails when refused by injection, without trust, or for an
    // empty callback.
    if (s_.tapRefused || !s_.trusted || !callback) return std::nullopt;
    const auto id = s_.nextTap++;
    s_.taps.emplace(id, TapRecord{std::move(callback), true});
    return id;
}

void SimEventTap::enable(Id tap, bool enabled) {
    auto found = s_.taps.find(tap);
    // Unknown or invalidated ids are ignored here and count as disabled in isEnabled.
    if (found != s_.taps.end()) found->second.enabled = enabled;
}

bool SimEventTap::isEnabled(Id tap) {
    auto found = s_.taps.find(tap);
    return found != s_.taps.end() && found->second.enabled;
}

void SimEventTap::invalidate(Id tap) {
    s_.taps.erase(tap);
}

// --- Processes ---------------------------------------------------------------------------------

Pid SimProcesses::ownPid() {
    return s_.options.ownPid;
}

std::optional<std::string> SimProcesses::executablePath() {
    return s_.options.ownExecutablePath;
}

bool SimProcesses::isAlive(Pid pid) {
    // A pid is alive when it is the own process, a live app, a running child, or a foreign process
    // still marked alive.
    if (pid == s_.options.ownPid || s_.liveApp(pid)) return true;
    if (auto child = s_.children.find(pid); child != s_.children.end() && child->second)
        return true;
    auto foreign = s_.foreignProcesses.find(pid);
    return foreign != s_.foreignProcesses.end() && foreign->second;
}

std::optional<Pid> SimProcesses::launch(const std::string& executable,
                                        const std::vector<std::string>& arguments) {
    if (s_.childLaunchFails) return std::nullopt;
    // Launched children take pids from the same counter and are marked running, and each launch is
    // recorded with its arguments.
    const Pid pid = s_.nextPid++;
    s_.children[pid] = true;
    s_.childLaunches.push_back({pid, executable, arguments});
    return pid;
}

bool SimProcesses::isChildRunning(Pid child) {
    auto found = s_.children.find(child);
    return found != s_.children.end() && found->second;
}

bool SimProcesses::kill(Pid pid, int signal) {
    if (!isAlive(pid)) return false;
    // Signal 0 only probes for existence, and the own process is reported as signalled without
    // being touched.
    if (signal == 0 || pid == s_.options.ownPid) return true;
    // Any other signal marks the child or foreign process dead and terminates any app with that
    // pid.
    if (auto child = s_.children.find(pid); child != s_.children.end()) child->second = false;
    if (auto foreign = s_.foreignProcesses.find(pid); foreign != s_.foreignProcesses.end())
        foreign->second = false;
    s_.terminateApp(pid, true);
    return true;
}

// --- Screens, log, own windows -----------------------------------------------------------------

std::vector<Screen> SimScreens::screens() {
    std::vector<Screen> list;
    for (const auto& d : s_.displays)
        list.push_back({d.name, d.frame, d.visibleFrame});
    return list;
}

std::optional<Screen> SimScreens::mainScreen() {
    // The main screen follows the last key window; with none, or no displays, there is none.
    if (!s_.lastKeyWindow) return std::nullopt;
    const auto* w = s_.window(s_.lastKeyWindow->second);
    if (!w || s_.displays.empty()) return std::nullopt;
    // Window-server coordinates (y down from the primary's top) to screen coordinates (y up).
    const double primaryTop = s_.displays.front().frame.maxY();
    // For a primary frame whose maxY is 1080, a window at (100, 100) sized 400 by 300 has its
    // centre at (300, 1080 - 250 = 830).
    const Point centre{w->frame.origin.x + w->frame.size.width / 2,
                       primaryTop - (w->frame.origin.y + w->frame.size.height / 2)};
    // A centre that falls on no display gives no main screen.
    for (const auto& d : s_.displays)
        if (d.frame.contains(centre)) return Screen{d.name, d.frame, d.visibleFrame};
    return std::nullopt;
}

void SimLog::write(std::string_view line) {
    std::string text(line);
    // Line breaks become spaces so each write stays one log line: "a\nb" is stored as "a b".
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    s_.logLines.push_back(std::move(text));
}

WindowRecord* SimOwnWindows::ownWindow(WindowNumber number) {
    auto* w = s_.window(number);
    // Windows of other processes give null, which makes each own-window call below answer false
    // for them.
    return w && w->pid == s_.options.ownPid ? w : nullptr;
}

std::vector<OwnWindow> SimOwnWindows::windows() {
    std::vector<OwnWindow> list;
    const auto* app = s_.liveApp(s_.options.ownPid);
    for (const auto& [number, w] : s_.windows) {
        if (w.pid != s_.options.ownPid) continue;
        // Counts as visible only when ordered in, not minimized, and the own app is live and not
        // hidden.
        const bool visible = w.orderedIn && !w.minimized && app && !app->hidden;
        list.push_back({w.number, w.title, visible, w.minimized, w.titled, w.panel, w.normalLevel,
                        w.canBecomeKey});
    }
    return list;
}

Cancellable SimOwnWindows::subscribeBecameKey(std::function<void(const OwnWindow&)> handler) {
    auto handle = Cancellable::make();
    if (handler) s_.keySubscribers.emplace_back(handle, std::move(handler));
    return handle;
}

bool SimOwnWindows::deminiaturize(WindowNumber number) {
    if (!ownWindow(number)) return false;
    s_.setMinimized(number, false);
    return true;
}

bool SimOwnWindows::makeKeyAndOrderFront(WindowNumber number) {
    auto* w = ownWindow(number);
    auto* app = s_.liveApp(s_.options.ownPid);
    // Windows that cannot become key are refused before anything changes.
    if (!w || !app || !w->canBecomeKey) return false;
    w->orderedIn = true;
    // A minimized window is brought back by deminiaturizing; otherwise it is made current
    // directly.
    if (w->minimized)
        s_.setMinimized(number, false);
    else
        s_.makeCurrent(*app, number);
    return true;
}

bool SimOwnWindows::performClose(WindowNumber number) {
    if (!ownWindow(number)) return false;
    // Closing goes straight to the desktop state, with nothing able to refuse it.
    s_.closeWindow(number);
    return true;
}

} // namespace trevlin::sim
