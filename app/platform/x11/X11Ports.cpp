// The ports' calls mapped onto the session's state and requests.
#include "platform/x11/X11Ports.h"

#include <algorithm>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace trevlin::x11 {

namespace {

// An element token keeps its kind in the top 8 bits (token >> 56) and a pid or X window id in the
// low 32 bits.
enum class Kind : std::uint64_t { none = 0, application = 1, window = 2, closeButton = 3 };

Kind kindOf(Element e) {
    return static_cast<Kind>(e.token() >> 56);
}
std::uint32_t valueOf(Element e) {
    return static_cast<std::uint32_t>(e.token() & 0xFFFFFFFFu);
}

std::vector<SpaceId> spacesOf(const ClientWindow& w) {
    // On every desktop counts as on none in particular: always on a shown one.
    if (!w.desktop || *w.desktop == allDesktops) return {};
    // EWMH desktops count from 0 and spaces here from 1: desktop 0 becomes space 1.
    return {SpaceId{*w.desktop} + 1};
}

} // namespace

// MARK: - Accessibility

X11Accessibility::X11Accessibility(std::shared_ptr<X11Session> session, MainQueue& queue)
    : session_(std::move(session)), queue_(queue) {
    // Only the state is watched weakly; the sink touches `this` only after `weak.lock()` succeeds.
    std::weak_ptr<State> weak = state_;
    // The session outlives no port that uses it; the sink holds our state weakly anyway.
    session_->setAxSink([this, weak](Element on, Element element, std::string_view name) {
        if (weak.lock()) deliver(on, element, name);
    });
}

void X11Accessibility::deliver(Element on, Element element, std::string_view name) {
    // Subscriptions are keyed by the subscribed element's token plus the notification name, the
    // same pairs that addNotification stores.
    const std::pair<std::uint64_t, std::string> key{on.token(), std::string(name)};
    for (auto& [token, entry] : state_->observers) {
        if (!entry.subscriptions.count(key)) continue;
        std::weak_ptr<State> weak = state_;
        // Delivery happens later on the main queue; `element` and `name` are copied because the
        // view's storage need not live that long.
        queue_.async([weak, token = token, element, name = std::string(name)] {
            auto state = weak.lock();
            if (!state) return;
            auto it = state->observers.find(token);
            // Removed meanwhile: its notifications stop at once, as the port promises.
            if (it == state->observers.end()) return;
            // The callback is copied before the call, so it stays valid even if it removes its own
            // observer and erases the entry.
            const ObserverCallback callback = it->second.callback;
            callback(element, name);
        });
    }
}

Element X11Accessibility::applicationElement(Pid pid) {
    return X11Session::appElement(pid);
}

std::optional<Pid> X11Accessibility::pid(Element element) {
    // Windows and close buttons answer with their client's app pid; an unknown window id gives
    // nothing.
    switch (kindOf(element)) {
    case Kind::application: return static_cast<Pid>(valueOf(element));
    case Kind::window:
    case Kind::closeButton:
        if (const ClientWindow* w = session_->client(valueOf(element))) return w->appPid;
        return std::nullopt;
    default: return std::nullopt;
    }
}

std::optional<AttributeValue> X11Accessibility::attribute(Element element,
                                                          std::string_view name) {
    // Application elements are answered from the session's app group; every other kind is looked
    // up as a client window by its low 32 bits.
    if (kindOf(element) == Kind::application) {
        AppGroup* app = session_->app(static_cast<Pid>(valueOf(element)));
        if (!app) return std::nullopt;
        if (name == ax::role) return AttributeValue{std::string(ax::applicationRole)};
        if (name == ax::windows) {
            std::vector<Element> windows;
            for (xcb_window_t id : app->windows)
                windows.push_back(X11Session::windowElement(id));
            return AttributeValue{std::move(windows)};
        }
        if (name == ax::focusedWindow || name == ax::mainWindow) {
            // Focused window and main window both report the app's focused window, and nothing
            // when it has none.
            const xcb_window_t focused = session_->focusedWindow(*app);
            if (focused == XCB_WINDOW_NONE) return std::nullopt;
            return AttributeValue{X11Session::windowElement(focused)};
        }
        if (name == ax::title) return AttributeValue{session_->running(*app).localizedName.value_or("")};
        if (name == ax::hidden) return AttributeValue{app->hidden};
        if (name == ax::frontmost) {
            const ClientWindow* active = session_->client(session_->activeWindow());
            // Frontmost means the session's active window belongs to this app's pid.
            return AttributeValue{active && active->appPid == app->pid};
        }
        return std::nullopt;
    }
    const ClientWindow* w = session_->client(valueOf(element));
    if (!w) return std::nullopt;
    // A close button answers only role and subrole.
    if (kindOf(element) == Kind::closeButton) {
        if (name == ax::role) return AttributeValue{std::string(ax::buttonRole)};
        if (name == ax::subrole) return AttributeValue{std::string(ax::closeButtonSubrole)};
        return std::nullopt;
    }
    if (kindOf(element) != Kind::window) return std::nullopt;
    if (name == ax::role) return AttributeValue{std::string(ax::windowRole)};
    if (name == ax::subrole) return AttributeValue{std::string(w->subrole())};
    if (name == ax::title) return AttributeValue{w->title()};
    if (name == ax::minimized) return AttributeValue{session_->isMinimized(*w)};
    if (name == ax::main) return AttributeValue{w->isMain()};
    if (name == ax::focused) return AttributeValue{session_->activeWindow() == w->id};
    if (name == ax::position) return AttributeValue{w->bounds().origin};
    if (name == ax::size) return AttributeValue{w->bounds().size};
    // Every managed window can be asked to close (_NET_CLOSE_WINDOW), as its frame's button does.
    if (name == ax::closeButton) return AttributeValue{X11Session::closeButtonElement(w->id)};
    return std::nullopt;
}

AxError X11Accessibility::setAttribute(Element element, std::string_view name,
                                       const AttributeValue& value) {
    // Only a window's minimized attribute can be written; the checks run kind, then live window,
    // then attribute name, then value type, and each has its own error.
    if (kindOf(element) != Kind::window) return AxError::illegalArgument;
    const ClientWindow* w = session_->client(valueOf(element));
    if (!w) return AxError::invalidElement;
    if (name != ax::minimized) return AxError::attributeUnsupported;
    const bool* minimized = std::get_if<bool>(&value);
    if (!minimized) return AxError::illegalArgument;
    // True minimizes and false restores; the session's result becomes success or cannotComplete.
    const bool ok = *minimized ? session_->minimize(w->id) : session_->restore(w->id);
    return ok ? AxError::success : AxError::cannotComplete;
}

AxError X11Accessibility::performAction(Element element, std::string_view action) {
    const ClientWindow* w = session_->client(valueOf(element));
    if (!w) return AxError::invalidElement;
    // Raise applies only to windows and press only to close buttons; any other pairing is
    // actionUnsupported.
    if (kindOf(element) == Kind::window && action == ax::raiseAction)
        return session_->raise(w->id) ? AxError::success : AxError::cannotComplete;
    if (kindOf(element) == Kind::closeButton && action == ax::pressAction)
        return session_->close(w->id) ? AxError::success : AxError::cannotComplete;
    return AxError::actionUnsupported;
}

AxError X11Accessibility::setMessagingTimeout(Element, Seconds) {
    // X requests are answered by the server, never by the app: a hung app cannot stall us.
    return AxError::success;
}

std::optional<Observer> X11Accessibility::createObserver(Pid pid, ObserverCallback callback) {
    // Tokens start at 1 and only increase, so a removed observer's token is never reused and its
    // queued notifications find no entry.
    const std::uint64_t token = state_->nextObserver++;
    state_->observers[token] = State::Entry{pid, std::move(callback), {}};
    return Observer(token);
}

AxError X11Accessibility::addNotification(Observer observer, Element element,
                                          std::string_view notification) {
    auto it = state_->observers.find(observer.token());
    if (it == state_->observers.end()) return AxError::invalidObserver;
    // A window element must name a live client; an application element is accepted without
    // checking its pid.
    if (kindOf(element) == Kind::window && !session_->client(valueOf(element)))
        return AxError::invalidElement;
    if (kindOf(element) != Kind::window && kindOf(element) != Kind::application)
        return AxError::notificationUnsupported;
    // `set::insert` reports false for a pair already present, which becomes
    // notificationAlreadyRegistered.
    const bool added =
        it->second.subscriptions.insert({element.token(), std::string(notification)}).second;
    return added ? AxError::success : AxError::notificationAlreadyRegistered;
}

AxError X11Accessibility::removeNotification(Observer observer, Element element,
                                             std::string_view notification) {
    auto it = state_->observers.find(observer.token());
    if (it == state_->observers.end()) return AxError::invalidObserver;
    // Liveness is not checked here, so a subscription on a window that has since closed can still
    // be removed.
    const bool removed = it->second.subscriptions.erase({element.token(), std::string(notification)});
    return removed ? AxError::success : AxError::notificationNotRegistered;
}

void X11Accessibility::removeObserver(Observer observer) {
    // Erasing drops all of its subscriptions at once; queued deliveries then find no token and
    // return.
    state_->observers.erase(observer.token());
}

// MARK: - Window server

X11WindowServer::X11WindowServer(std::shared_ptr<X11Session> session, HotKeyControl& hotKeys)
    : session_(std::move(session)), hotKeys_(hotKeys) {}

std::optional<std::vector<WindowListEntry>> X11WindowServer::windowList() {
    session_->pump(); // what the server already told us counts
    // Geometry is refreshed before bounds are read below.
    session_->refreshGeometry();
    // A broken connection or unreadable client list gives nothing, which differs from an empty
    // list meaning no windows.
    if (session_->isBroken() || !session_->clientListReadable()) return std::nullopt;
    std::vector<WindowListEntry> list;
    const std::vector<xcb_window_t> order = session_->stackingFrontToBack();
    list.reserve(order.size());
    for (xcb_window_t id : order) {
        const ClientWindow* w = session_->client(id);
        if (!w) continue;
        WindowListEntry e;
        // The window number is the X window id itself, the same value windowNumber returns for a
        // window element.
        e.number = id;
        e.ownerPid = w->appPid;
        e.layer = w->layer();
        e.bounds = w->bounds();
        e.alpha = w->opacity;
        e.isOnscreen = session_->isOnscreen(*w);
        list.push_back(std::move(e));
    }
    return list;
}

std::vector<DisplaySpaces> X11WindowServer::displaySpaces() {
    session_->pump();
    const auto current = session_->currentDesktop();
    const auto count = session_->desktopCount();
    // Neither the current desktop nor the count is known: no display is reported.
    if (!current && !count) return {};
    // One display for the whole X screen: EWMH desktops span every monitor.
    DisplaySpaces display;
    display.displayIdentifier = "screen";
    if (current) display.currentSpace = SpaceId{*current} + 1;
    // The count is capped at 1024 so a bogus value cannot build a huge list; a count of 4 gives
    // spaces 1 to 4.
    const std::uint32_t n = std::min<std::uint32_t>(count.value_or(0), 1024);
    for (std::uint32_t d = 0; d < n; ++d)
        display.spaces.push_back(SpaceId{d} + 1);
    return {display};
}

std::vector<SpaceId> X11WindowServer::spacesOfWindow(WindowNumber window) {
    const ClientWindow* w = session_->client(window);
    return w ? spacesOf(*w) : std::vector<SpaceId>{};
}

std::optional<WindowNumber> X11WindowServer::windowNumber(Element window) {
    if (kindOf(window) != Kind::window) return std::nullopt;
    if (!session_->client(valueOf(window))) return std::nullopt;
    // The X id is returned only for a window element that names a live client.
    return valueOf(window);
}

bool X11WindowServer::makeFrontmost(Pid pid, WindowNumber window) {
    // A window of 0 asks for no particular window; a given window is used only when it belongs to
    // `pid`, otherwise the app's own choice is used.
    if (window != 0) {
        const ClientWindow* w = session_->client(window);
        if (w && w->appPid == pid) return session_->activateWindow(window);
    }
    AppGroup* app = session_->app(pid);
    if (!app || app->windows.empty()) return false;
    xcb_window_t target = session_->focusedWindow(*app);
    if (target == XCB_WINDOW_NONE) {
        // The frontmost of its windows that is not minimized, else its frontmost.
        for (xcb_window_t id : session_->stackingFrontToBack()) {
            const ClientWindow* w = session_->client(id);
            if (!w || w->appPid != pid) continue;
            // The app's frontmost window is kept as a fallback, and the first one that is not
            // iconic replaces it and ends the search. Example: stacking [A iconic, B] gives B; [A
            // iconic] alone gives A.
            if (target == XCB_WINDOW_NONE) target = id;
            if (!w->isIconic()) {
                target = id;
                break;
            }
        }
    }
    return target != XCB_WINDOW_NONE && session_->activateWindow(target);
}

bool X11WindowServer::postEventRecord(Pid pid, const EventRecord&) {
    // The activation already made the window the focused one; the record has no X meaning. True
    // only while the app is there, as the record would have reached it.
    return session_->app(pid) != nullptr;
}

// MARK: - Workspace

X11Workspace::X11Workspace(std::shared_ptr<X11Session> session, Pid ownPid)
    : session_(std::move(session)), ownPid_(ownPid) {}

std::vector<RunningApplication> X11Workspace::runningApplications() {
    session_->pump();
    std::vector<RunningApplication> apps;
    // App groups marked as the program's own are skipped here, and ownApplication is appended once
    // at the end.
    for (const auto& [pid, app] : session_->apps())
        if (!app.isOwn) apps.push_back(session_->running(app));
    if (auto own = session_->ownApplication()) apps.push_back(*own);
    return apps;
}

std::optional<RunningApplication> X11Workspace::application(Pid pid) {
    // The program's own pid is answered from ownApplication, not from the session's app groups.
    if (pid == ownPid_) return session_->ownApplication();
    if (AppGroup* app = session_->app(pid)) return session_->running(*app);
    return std::nullopt;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
    const ClientWindow* w = session_->client(session_->activeWindow());
    if (!w) return std::nullopt;
    // Going through `application` means an active window of the program's own pid is reported the
    // same way.
    return application(w->appPid);
}

std::optional<AppIcon> X11Workspace::icon(Pid pid) {
    return session_->icon(pid, iconSize);
}

bool X11Workspace::reduceMotion() {
    return session_->reduceMotion();
}

Cancellable X11Workspace::subscribe(std::function<void(const WorkspaceEvent&)> handler) {
    return session_->subscribeWorkspace(std::move(handler));
}

bool X11Workspace::hide(Pid pid) {
    return session_->hide(pid);
}

bool X11Workspace::unhide(Pid pid) {
    return session_->unhide(pid);
}

bool X11Workspace::terminate(Pid pid) {
    // Terminate maps to the session's quit, whose grace period before SIGTERM comes from
    // X11Desktop::Options::quitGracePeriod.
    return session_->quit(pid);
}

bool X11Workspace::activate(Pid pid, bool) {
    AppGroup* app = session_->app(pid);
    if (!app) return false;
    const xcb_window_t focused = session_->focusedWindow(*app);
    // Prefers the app's focused window, else the first window in its list.
    const xcb_window_t target = focused != XCB_WINDOW_NONE ? focused : app->windows.front();
    return session_->activateWindow(target);
}

bool X11Workspace::openApplication(const std::string&) {
    // Apps are known by their windows here and have no bundle to reopen; launching the
    // desktop file again would start a second copy, not reopen this one.
    return false;
}

bool X11Workspace::openURL(const std::string& url) {
    // Only web addresses, handed over as one argument with no shell in between, so that no
    // text from outside can become an option or a command.
    if (!(url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0)) return false;
    // Whitespace anywhere in the address is refused as well.
    if (url.find_first_of(" \t\r\n") != std::string::npos) return false;
    // setsid --fork returns as soon as xdg-open runs on its own, so the wait below is short and
    // leaves no zombie, whatever the browser does.
    const char* argv[] = {"setsid", "--fork", "xdg-open", url.c_str(), nullptr};
    pid_t child = 0;
    // posix_spawnp searches PATH for setsid; a nonzero return means no child exists, so nothing is
    // waited for.
    if (::posix_spawnp(&child, "setsid", nullptr, nullptr, const_cast<char* const*>(argv),
                       environ) != 0)
        return false;
    int status = 0;
    // Succeeds only if setsid itself exited normally with status 0; a child ended by a signal
    // counts as failure.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// MARK: - Screens and pointer

std::vector<Screen> X11Screens::screens() {
    return session_->screens();
}

std::optional<Screen> X11Screens::mainScreen() {
    std::vector<Screen> all = session_->screens();
    if (all.empty()) return std::nullopt;
    if (const ClientWindow* w = session_->client(session_->activeWindow())) {
        // The screens are in the ports' y-up coordinates; flip the window's centre the same way.
        const double flip = all.front().frame.maxY();
        const Rect b = w->bounds();
        const Point centre{b.minX() + b.size.width / 2, flip - (b.minY() + b.size.height / 2)};
        for (const Screen& s : all)
            if (s.frame.contains(centre)) return s;
    }
    // The first screen is used when there is no active window or its centre lies on no screen.
    return all.front();
}

Point X11Pointer::location() {
    const auto p = session_->pointer();
    // With no pointer reading, the default Point is returned.
    if (!p) return {};
    std::vector<Screen> all = session_->screens();
    // Same flip as mainScreen; with no screens, y is only negated.
    const double flip = all.empty() ? 0 : all.front().frame.maxY();
    return Point{p->x, flip - p->y};
}

} // namespace trevlin::x11
