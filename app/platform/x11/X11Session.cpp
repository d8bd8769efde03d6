// The windows backend's connection, cache and requests.
#include "platform/x11/X11Session.h"

#include "platform/x11/PropertyText.h"
#include "platform/x11/WindowIcon.h"
#include "platform/x11/XSettings.h"

#include <xcb/randr.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <span>
#include <unistd.h>

namespace trevlin::x11 {

namespace {

// The title read asks for enough 32-bit units to cover maximumTitleBytes, rounded up to whole
// units, plus one spare unit. For example, a limit of 10 bytes gives (10 + 3) / 4 + 1 = 4 units,
// or 16 bytes.
constexpr std::uint32_t titleLongs = (maximumTitleBytes + 3) / 4 + 1;
// In 32-bit units: 65536 values, or 256 KiB, per root list or per client list property read.
constexpr std::uint32_t listLongs = 65536;     // client lists, window types, states
// 4u << 20 is 4,194,304 units of four bytes each.
constexpr std::uint32_t iconLongs = 4u << 20;  // 16 MiB of icon data at most

// Owns one property reply that xcb allocated and frees it with std::free when it leaves scope,
// including when the reply is null. Copying is deleted so the reply is freed exactly once.
struct Reply {
    xcb_get_property_reply_t* r = nullptr;
    explicit Reply(xcb_get_property_reply_t* reply) : r(reply) {}
    ~Reply() { std::free(r); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
};

// Views a format-32 property as an array of values without copying. A null reply or any other
// format gives an empty span, so callers treat an absent or ill-typed property as empty. The value
// length is in bytes, so 12 bytes give 3 values.
std::span<const std::uint32_t> cardinals(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 32) return {};
    return {static_cast<const std::uint32_t*>(xcb_get_property_value(r)),
            static_cast<std::size_t>(xcb_get_property_value_length(r)) / 4};
}

// Request length per property, in 32-bit units: titles get titleLongs, class and machine get 256
// units (1 KiB), and every other property gets 1024 units (4 KiB).
std::uint32_t longsFor(const Atoms& a, xcb_atom_t property) {
    if (property == a._NET_WM_NAME || property == XCB_ATOM_WM_NAME) return titleLongs;
    if (property == XCB_ATOM_WM_CLASS || property == XCB_ATOM_WM_CLIENT_MACHINE) return 256;
    return 1024;
}

// The properties read when a client appears; all but the first five are kept current.
std::vector<xcb_atom_t> clientProperties(const Atoms& a) {
    // The order matters because discover pairs reply i with element i. The first four are the ones
    // isIdentityProperty names, and refreshDirty never rereads those.
    return {a._NET_WM_PID,           XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_WM_CLASS,
            a.WM_CLIENT_LEADER,      XCB_ATOM_WM_TRANSIENT_FOR,  a._NET_WM_NAME,
            XCB_ATOM_WM_NAME,        a._NET_WM_WINDOW_TYPE,      a._NET_WM_STATE,
            a.WM_STATE,              a._NET_WM_DESKTOP,          a._NET_WM_WINDOW_OPACITY,
            a._NET_FRAME_EXTENTS};
}

// These decide which app group a window joins in groupFor. They are read once in discover, and
// refreshDirty skips later changes to them, so a window stays in the group it was first put in.
bool isIdentityProperty(const Atoms& a, xcb_atom_t p) {
    return p == a._NET_WM_PID || p == XCB_ATOM_WM_CLIENT_MACHINE || p == XCB_ATOM_WM_CLASS ||
           p == a.WM_CLIENT_LEADER;
}

std::string localHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // gethostname is given one byte less than the zeroed buffer, so the last byte stays zero and
    // the result is always null-terminated, even when the name is cut short. On failure the name
    // is empty, and groupFor then no longer accepts "localhost" as local.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

} // namespace

// MARK: - Elements

Element X11Session::appElement(Pid pid) {
    // Element ids carry a kind tag in the top byte (1 app, 2 window, 3 close button) above a
    // 32-bit id, so the kinds never collide. The pid is cast to uint32 first so a negative pid
    // does not sign-extend into the tag. For example, pid -2 gives 0x01000000FFFFFFFE.
    return Element((std::uint64_t{1} << 56) | static_cast<std::uint32_t>(pid));
}
Element X11Session::windowElement(xcb_window_t w) {
    // Window ids are 32-bit, so they sit below the tag byte unchanged.
    return Element((std::uint64_t{2} << 56) | w);
}
Element X11Session::closeButtonElement(xcb_window_t w) {
    return Element((std::uint64_t{3} << 56) | w);
}

// MARK: - Connecting

X11Session::X11Session(MainQueue& queue, Log& log, Options options)
    : queue_(queue), log_(log), options_(std::move(options)), hostName_(localHostName()) {}

std::shared_ptr<X11Session> X11Session::connect(MainQueue& queue, Log& log, Options options,
                                                std::string* error) {
    // The object must be owned by a shared_ptr before start runs, because start calls
    // weak_from_this for its callbacks.
    std::shared_ptr<X11Session> session(new X11Session(queue, log, std::move(options)));
    if (!session->start(error)) return nullptr;
    return session;
}

// The order is: connect, find the screen, intern atoms, subscribe on the root, create the
// timestamp window, read the starting state quietly, and only then watch the descriptor. Any
// failure returns false with a message in error, if given. The destructor disconnects whatever was
// opened.
bool X11Session::start(std::string* error) {
    int screenNumber = 0;
    // An empty display option passes null, so xcb falls back to the DISPLAY environment variable.
    // xcb stores the screen named in the display string in screenNumber.
    c_ = xcb_connect(options_.display.empty() ? nullptr : options_.display.c_str(), &screenNumber);
    // xcb_connect returns a connection object even when it fails, so the error flag has to be
    // checked as well as the pointer.
    if (!c_ || xcb_connection_has_error(c_)) {
        if (error) *error = "cannot connect to the X server";
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    // Steps through the roots to the wanted screen; screen 1 means one step. If the list runs out
    // first, rem is 0 and the check below fails.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        if (error) *error = "the X server has no such screen";
        return false;
    }
    root_ = it.data->root;
    screenNumber_ = screenNumber;
    // replies_ needs the connection before any reply is read, including the replies of atom
    // interning just below.
    replies_.setConnection(c_);
    if (!atoms_.intern(c_)) {
        if (error) *error = "cannot intern atoms";
        return false;
    }
    // Root properties tell us about clients, the active window and desktops; its structure
    // events bring the MANAGER message of a settings daemon that starts.
    const std::uint32_t rootMask =
        XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &rootMask);
    // A window of our own, never shown, whose property changes give us server timestamps.
    helper_ = xcb_generate_id(c_);
    // Values follow the mask's bit order: override-redirect 1 keeps the window manager away from
    // this window, then the event mask delivers its property changes.
    const std::uint32_t helperValues[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    // Input-only, 1x1 at -1,-1 and never mapped; only its property notifications are used.
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, helper_, root_, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, helperValues);

    // kept_ limits which client properties refreshDirty rereads when they change.
    for (xcb_atom_t p : clientProperties(atoms_))
        kept_.insert(p);
    entries_ = DesktopEntries::load(options_.applicationFolders, userLocales());
    // Marked dirty so the first refreshDirty reads these root properties without waiting for a
    // notification.
    for (xcb_atom_t p : {atoms_._NET_CURRENT_DESKTOP, atoms_._NET_NUMBER_OF_DESKTOPS,
                         atoms_._NET_ACTIVE_WINDOW})
        dirtyRoot_.insert(p);
    // What was there before us is the starting state, not news.
    quiet_ = true;
    // The client list comes first so clients_ exists when refreshDirty applies the active window.
    // Geometry is read last.
    readClientList();
    refreshDirty();
    refreshGeometry();
    quiet_ = false;
    // Seeds the last reported minimized state, so reportMinimizedChanges announces only later
    // transitions.
    for (auto& [id, w] : clients_)
        w.reportedMinimized = isMinimized(w);

    std::weak_ptr<X11Session> weak = weak_from_this();
    // The callback holds only a weak reference, so it does nothing once the session is destroyed.
    watch_ = queue_.watchReadable(xcb_get_file_descriptor(c_), [weak] {
        if (auto self = weak.lock()) self->pump();
    });
    return true;
}

X11Session::~X11Session() {
    // The watch is cancelled before disconnecting so no callback runs on a closed descriptor. The
    // held events were allocated by xcb and are released with std::free.
    watch_.cancel();
    for (auto* e : held_)
        std::free(e);
    if (c_) xcb_disconnect(c_);
}

bool X11Session::isBroken() const {
    // Also true when no connection was ever made. xcb's error state does not clear, so a broken
    // session stays broken.
    return !c_ || xcb_connection_has_error(c_) != 0;
}

void X11Session::lostConnection() {
    // A dead connection stays readable forever; stop watching it, or the queue spins.
    watch_.cancel();
    // Only the first loss is logged; later calls just cancel the watch again.
    if (!reportedLoss_) {
        reportedLoss_ = true;
        log_.write("Trevlin: lost the connection to the X server");
    }
}

// MARK: - Events

void X11Session::pump() {
    // Events that serverTime held back are handled first, keeping server order. Then everything
    // xcb has queued is handled, and one refresh reads all that those events marked dirty.
    if (isBroken()) {
        lostConnection();
        return;
    }
    while (!held_.empty()) {
        xcb_generic_event_t* e = held_.front();
        held_.pop_front();
        handle(e);
        std::free(e);
    }
    // xcb_poll_for_event also returns null once the connection breaks, which is why the state is
    // checked again afterwards.
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        handle(e);
        std::free(e);
    }
    if (isBroken()) {
        lostConnection();
        return;
    }
    refreshDirty();
}

void X11Session::handle(xcb_generic_event_t* event) {
    // The top bit of response_type marks events sent with SendEvent; masking it handles them like
    // events from the server.
    switch (event->response_type & 0x7F) {
    case 0: // an error of a request whose answer we did not wait for: no information
        break;
    // Property notifications only mark what changed, and the reads happen in refreshDirty, so
    // several notifications for one property cost one read. The event's server time is kept as the
    // fallback for serverTime.
    case XCB_PROPERTY_NOTIFY: {
        auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
        lastTime_ = e->time;
        if (e->window == root_) {
            dirtyRoot_.insert(e->atom);
        } else if (e->window == xsettingsOwner_ && e->window != XCB_WINDOW_NONE) {
            if (e->atom == atoms_._XSETTINGS_SETTINGS) xsettingsDirty_ = true;
        } else if (clients_.count(e->window)) {
            dirtyClient_.insert({e->window, e->atom});
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        // Only marks the window; refreshGeometry rereads marked windows on its next run.
        if (auto it = clients_.find(e->window); it != clients_.end()) it->second.geometryStale = true;
        break;
    }
    case XCB_MAP_NOTIFY: {
        auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (auto it = clients_.find(e->window); it != clients_.end()) {
            it->second.mapped = true;
            // An XCB_ATOM_NONE entry asks for no property read, and refreshDirty skips it.
            dirtyClient_.insert({e->window, XCB_ATOM_NONE});
        }
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
        if (auto it = clients_.find(e->window); it != clients_.end()) {
            it->second.mapped = false;
            dirtyClient_.insert({e->window, XCB_ATOM_NONE});
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        // The window manager's client list follows; this only spares reads of a dead window.
        if (clients_.count(e->window)) forget(e->window);
        if (e->window == xsettingsOwner_ && e->window != XCB_WINDOW_NONE) {
            // The settings daemon went; another may have taken over already.
            xsettingsOwner_ = XCB_WINDOW_NONE;
            xsettingsAnimations_.reset();
            xsettingsDirty_ = true;
        }
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
        // In a MANAGER message, data32[1] is the selection that changed hands; only this screen's
        // settings selection counts.
        if (e->type == atoms_.MANAGER && e->format == 32 &&
            e->data.data32[1] == xsettingsSelection_ && xsettingsSelection_ != XCB_ATOM_NONE)
            xsettingsDirty_ = true; // a settings daemon started
        break;
    }
    default:
        break;
    }
}

// A refresh reads the client list first, because it can add or drop windows. It then sends every
// dirty root and client request before waiting on any reply, so the round trips overlap. A late
// reply puts its mark back for a later pump.
void X11Session::refreshDirty() {
    // While another client holds the server, what changed stays marked and is read once the
    // server answers again (its answer wakes the pump).
    if (replies_.stalled()) return;
    // Runs before the batch so that new clients are already in clients_, and marks for windows it
    // drops find no entry below.
    if (dirtyRoot_.count(atoms_._NET_CLIENT_LIST)) readClientList();

    // Everything else asked for in one batch of requests, then the answers.
    struct Pending {
        xcb_window_t window;
        xcb_atom_t property;
        xcb_get_property_cookie_t cookie;
    };
    std::vector<Pending> pending;
    // Only these four root properties are read here. Marks for any other root property are dropped
    // by the clear that follows.
    for (xcb_atom_t p : dirtyRoot_) {
        if (p == atoms_._NET_CLIENT_LIST) continue;
        if (p == atoms_._NET_CLIENT_LIST_STACKING || p == atoms_._NET_ACTIVE_WINDOW ||
            p == atoms_._NET_CURRENT_DESKTOP || p == atoms_._NET_NUMBER_OF_DESKTOPS)
            pending.push_back({root_, p,
                               xcb_get_property(c_, 0, root_, p, XCB_ATOM_ANY, 0, listLongs)});
    }
    dirtyRoot_.clear();
    // The settings owner is tracked only once reduceMotion has started watching; until then the
    // flag stays set.
    if (xsettingsDirty_ && watchingMotion_) {
        xsettingsDirty_ = false;
        watchXSettings();
    }
    for (auto [window, p] : dirtyClient_) {
        // Skips XCB_ATOM_NONE marks from map and unmap, identity properties and properties outside
        // kept_.
        if (p == XCB_ATOM_NONE || isIdentityProperty(atoms_, p) || !kept_.count(p)) continue;
        pending.push_back({window, p,
                           xcb_get_property(c_, 0, window, p, XCB_ATOM_ANY, 0,
                                            longsFor(atoms_, p))});
    }
    dirtyClient_.clear();

    // The active window is applied after all replies, so setActive sees the client data updated in
    // this same batch.
    std::optional<xcb_window_t> newActive;
    const auto oldDesktop = currentDesktop_;
    for (auto& p : pending) {
        bool late = false;
        Reply reply(replies_.get<xcb_get_property_reply_t>(p.cookie, &late));
        // late means replies_ stopped waiting. The mark goes back so the pump that runs when the
        // server answers retries the read.
        if (late) {
            // Not read: ask again once the server answers.
            if (p.window == root_) {
                dirtyRoot_.insert(p.property);
            } else {
                dirtyClient_.insert({p.window, p.property});
            }
            continue;
        }
        if (p.window == root_) {
            auto values = cardinals(reply.r);
            if (p.property == atoms_._NET_CLIENT_LIST_STACKING) {
                stacking_.assign(values.begin(), values.end());
            } else if (p.property == atoms_._NET_ACTIVE_WINDOW) {
                // An empty or unreadable _NET_ACTIVE_WINDOW counts as no active window.
                newActive = values.empty() ? xcb_window_t{XCB_WINDOW_NONE} : values[0];
            } else if (p.property == atoms_._NET_CURRENT_DESKTOP) {
                currentDesktop_ = values.empty() ? std::nullopt : std::optional(values[0]);
            } else if (p.property == atoms_._NET_NUMBER_OF_DESKTOPS) {
                desktopCount_ = values.empty() ? std::nullopt : std::optional(values[0]);
            }
            continue;
        }
        auto it = clients_.find(p.window);
        if (it == clients_.end()) continue;
        // Keeping the old title means a change is reported only when the text really differs. A
        // rename to the same string emits nothing.
        const std::string before = it->second.title();
        it->second.apply(atoms_, p.property, reply.r);
        if ((p.property == atoms_._NET_WM_NAME || p.property == XCB_ATOM_WM_NAME) &&
            it->second.title() != before)
            emitAx(windowElement(p.window), windowElement(p.window), ax::titleChanged);
        // Frame extents move the client area within its frame, so the geometry is reread.
        if (p.property == atoms_._NET_FRAME_EXTENTS) it->second.geometryStale = true;
    }
    if (!pending.empty()) flushSoon();
    if (newActive) setActive(*newActive);
    // The first desktop learned is not reported; only a switch between two known desktops is.
    if (currentDesktop_ != oldDesktop && oldDesktop)
        emitWorkspace(WorkspaceEvent::Kind::activeSpaceChanged, std::nullopt);
    // Completes a switch started by activateWindow once the reported desktop matches;
    // finishActivation also cancels the fallback timer.
    if (pendingActivation_ && currentDesktop_ == pendingActivation_->desktop) finishActivation();
    settleHiddenApps();
    reportMinimizedChanges();
}

// Reads the client list and the stacking order together and reconciles clients_ with them. Windows
// no longer listed are forgotten, new ones are discovered, and clientList_ is rebuilt in the
// list's order.
void X11Session::readClientList() {
    dirtyRoot_.erase(atoms_._NET_CLIENT_LIST);
    auto cookie = xcb_get_property(c_, 0, root_, atoms_._NET_CLIENT_LIST, XCB_ATOM_WINDOW, 0,
                                   listLongs);
    auto stackCookie = xcb_get_property(c_, 0, root_, atoms_._NET_CLIENT_LIST_STACKING,
                                        XCB_ATOM_WINDOW, 0, listLongs);
    bool late = false, stackLate = false;
    Reply reply(replies_.get<xcb_get_property_reply_t>(cookie, &late));
    Reply stack(replies_.get<xcb_get_property_reply_t>(stackCookie, &stackLate));
    // If either reply is late nothing changes, so stacking_ and clients_ are never taken from
    // different moments.
    if (late || stackLate) {
        dirtyRoot_.insert(atoms_._NET_CLIENT_LIST); // keep what we know; read it again later
        return;
    }
    // A missing list, or one of the wrong type or format, leaves clients_ as it is: an absent list
    // is not taken to mean that every window closed.
    clientListValid_ = reply.r && reply.r->type == XCB_ATOM_WINDOW && reply.r->format == 32;
    auto stackValues = cardinals(stack.r);
    stacking_.assign(stackValues.begin(), stackValues.end());
    if (!clientListValid_) return; // unreadable says nothing: keep what we know
    auto values = cardinals(reply.r);
    std::vector<xcb_window_t> list(values.begin(), values.end());

    std::set<xcb_window_t> now(list.begin(), list.end());
    // Collected first because forget erases from clients_, which would invalidate this loop.
    std::vector<xcb_window_t> gone;
    for (auto& [id, w] : clients_)
        if (!now.count(id)) gone.push_back(id);
    for (xcb_window_t id : gone)
        forget(id);
    std::vector<xcb_window_t> fresh;
    std::set<xcb_window_t> seen;
    // seen keeps a window listed twice from being discovered twice.
    for (xcb_window_t id : list)
        if (!clients_.count(id) && seen.insert(id).second) fresh.push_back(id);
    // clientList_ is built before discover so it follows the list's order. Ids that discover
    // rejects, because they are gone or late, are removed right after.
    clientList_.clear();
    for (xcb_window_t id : list)
        if (clients_.count(id) || seen.count(id)) clientList_.push_back(id);
    discover(fresh);
    clientList_.erase(std::remove_if(clientList_.begin(), clientList_.end(),
                                     [&](xcb_window_t id) { return !clients_.count(id); }),
                      clientList_.end());
    clientList_.erase(std::unique(clientList_.begin(), clientList_.end()), clientList_.end());
    flushSoon();
}

// Sends the property and attribute requests of all new windows before reading any reply. It then
// builds ClientWindow entries, groups them into apps and emits launch and creation events. A
// window with any late reply is skipped, and the client list is marked to be read again.
void X11Session::discover(const std::vector<xcb_window_t>& windows) {
    if (windows.empty()) return;
    // Watch first, then read: a change between the two is then never missed.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (xcb_window_t id : windows)
        xcb_change_window_attributes(c_, id, XCB_CW_EVENT_MASK, &mask);
    // properties and p.props stay index-aligned, so apply gets properties[i] together with reply
    // i.
    const std::vector<xcb_atom_t> properties = clientProperties(atoms_);
    struct Pending {
        xcb_window_t id;
        std::vector<xcb_get_property_cookie_t> props;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (xcb_window_t id : windows) {
        Pending p{id, {}, xcb_get_window_attributes(c_, id)};
        for (xcb_atom_t prop : properties)
            p.props.push_back(
                xcb_get_property(c_, 0, id, prop, XCB_ATOM_ANY, 0, longsFor(atoms_, prop)));
        pending.push_back(std::move(p));
    }
    for (auto& p : pending) {
        ClientWindow w;
        w.id = p.id;
        bool late = false;
        for (std::size_t i = 0; i < properties.size(); ++i) {
            bool propertyLate = false;
            Reply reply(replies_.get<xcb_get_property_reply_t>(p.props[i], &propertyLate));
            late = late || propertyLate;
            w.apply(atoms_, properties[i], reply.r);
        }
        bool attributesLate = false;
        auto* attributes =
            replies_.get<xcb_get_window_attributes_reply_t>(p.attributes, &attributesLate);
        // A null attributes reply that was not late means the request failed, so the window no
        // longer exists.
        const bool exists = attributes != nullptr;
        w.mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(attributes);
        // Checked before exists so that a late window is retried rather than dropped.
        if (late || attributesLate) {
            // Half a window is no window: the next read of the client list finds it again.
            dirtyRoot_.insert(atoms_._NET_CLIENT_LIST);
            continue;
        }
        if (!exists) continue; // gone while we read it: no information, not a window
        const Pid pid = groupFor(w);
        w.appPid = pid;
        // Tested before apps_[pid] below creates the group.
        const bool isNewApp = !apps_.count(pid);
        AppGroup& group = apps_[pid];
        if (isNewApp) {
            group.pid = pid;
            // Only positive pids are local processes; the negative ones from groupFor get no
            // process info and can never be signalled.
            group.isLocalProcess = pid > 0;
            group.isOwn = pid > 0 && pid == options_.ownPid;
            group.instance = w.instance;
            group.wmClass = w.wmClass;
            group.discoveredAt = queue_.now();
            if (group.isLocalProcess) group.process = ProcessInfo::read(pid);
            // The desktop entry is matched once, from the first window's instance and class and
            // the process's executable path. Later windows do not change it.
            group.entry = entries_.match(group.instance, group.wmClass,
                                         group.process.executablePath
                                             ? std::optional<std::string_view>(
                                                   *group.process.executablePath)
                                             : std::nullopt);
        }
        group.windows.push_back(p.id);
        clients_.emplace(p.id, std::move(w));
        // Looked up again because w was moved into the map.
        ClientWindow& stored = clients_.at(p.id);
        stored.reportedMinimized = isMinimized(stored);
        if (group.hidden && !stored.isIconic()) group.hidden = false; // a new window shows it
        // The session's own windows are tracked but never announced.
        if (group.isOwn) continue;
        if (isNewApp) emitWorkspace(WorkspaceEvent::Kind::launched, running(group));
        emitAx(appElement(pid), windowElement(p.id), ax::windowCreated);
    }
    // Reads the geometry of every client still marked geometryStale.
    refreshGeometry();
}

// A window from this machine is grouped by its _NET_WM_PID. Otherwise it gets a negative pid
// shared by windows with the same leader, else the same WM_CLASS, else one for the window alone.
// For example, two pid-less windows with leader 0x400001 share the key "leader:4194305" and so one
// pid.
Pid X11Session::groupFor(ClientWindow& w) {
    // A pid names a process only on the machine it was set on.
    const bool local = !w.machine || *w.machine == hostName_ ||
                       (*w.machine == "localhost" && !hostName_.empty());
    if (w.netPid && local) return *w.netPid;
    std::string key;
    if (w.leader != XCB_WINDOW_NONE) {
        key = "leader:" + std::to_string(w.leader);
    } else if (!w.wmClass.empty()) {
        key = "class:" + w.wmClass;
    } else {
        key = "window:" + std::to_string(w.id);
    }
    // try_emplace uses nextStandIn_ only for a new key; a key seen before keeps its first value.
    auto [it, inserted] = standInPids_.try_emplace(key, nextStandIn_);
    if (inserted) {
        // Negative stand-ins never reach kill(2) (which would read them as process groups).
        nextStandIn_ = nextStandIn_ > INT_MIN + 2 ? nextStandIn_ - 1 : -2;
    }
    return it->second;
}

// Removes a window from clients_, clientList_ and its group, then emits elementDestroyed. When the
// group loses its last window, the group is removed and terminated is emitted, except for the own
// group. An unknown id returns at once, so a second call does nothing.
void X11Session::forget(xcb_window_t id) {
    auto it = clients_.find(id);
    if (it == clients_.end()) return;
    // The pid is saved before the entry is erased.
    const Pid pid = it->second.appPid;
    clients_.erase(it);
    clientList_.erase(std::remove(clientList_.begin(), clientList_.end(), id), clientList_.end());
    emitAx(windowElement(id), windowElement(id), ax::elementDestroyed);
    auto app = apps_.find(pid);
    if (app == apps_.end()) return;
    auto& windows = app->second.windows;
    windows.erase(std::remove(windows.begin(), windows.end(), id), windows.end());
    app->second.hiddenWindows.erase(id);
    if (app->second.lastActive == id) app->second.lastActive = XCB_WINDOW_NONE;
    if (windows.empty()) {
        // On X11 an app is its windows: with the last one gone, it has left the desktop.
        RunningApplication gone = running(app->second);
        gone.isTerminated = true;
        const bool own = app->second.isOwn;
        apps_.erase(app);
        if (!own) emitWorkspace(WorkspaceEvent::Kind::terminated, gone);
    }
}

// Each stale window needs two requests. get_geometry gives its size, but its x and y are relative
// to the parent, which may be a window manager frame. translate_coordinates gives the window's
// origin in root coordinates.
void X11Session::refreshGeometry() {
    if (replies_.stalled()) return;
    struct Pending {
        xcb_window_t id;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    std::vector<Pending> pending;
    for (auto& [id, w] : clients_) {
        if (!w.geometryStale) continue;
        pending.push_back({id, xcb_get_geometry(c_, id), xcb_translate_coordinates(c_, id, root_, 0, 0)});
    }
    for (auto& p : pending) {
        // A reply that does not come leaves the geometry stale, to be read again.
        auto* g = replies_.get<xcb_get_geometry_reply_t>(p.geometry);
        auto* o = replies_.get<xcb_translate_coordinates_reply_t>(p.origin);
        auto it = clients_.find(p.id);
        if (it != clients_.end() && g && o) {
            // For example, origin (100, 50) and size 800x600 give a rect at (100, 50) of 800x600,
            // in root coordinates with y pointing down.
            it->second.clientRect = Rect{{double(o->dst_x), double(o->dst_y)},
                                         {double(g->width), double(g->height)}};
            it->second.geometryStale = false;
        }
        std::free(g);
        std::free(o);
    }
    if (!pending.empty()) flushSoon();
}

void X11Session::setActive(xcb_window_t window) {
    // Records the active window. activated is emitted only when the app changes; focus and main
    // window changes are emitted for each new window of an app other than our own. An unknown
    // window or None clears activePid_ and emits nothing.
    if (window == active_) return;
    active_ = window;
    auto it = clients_.find(window);
    if (it == clients_.end()) {
        activePid_ = 0;
        return;
    }
    const Pid pid = it->second.appPid;
    AppGroup* group = app(pid);
    if (!group) return;
    group->lastActive = window;
    const bool appChanged = pid != activePid_;
    activePid_ = pid;
    if (appChanged) emitWorkspace(WorkspaceEvent::Kind::activated, running(*group));
    if (group->isOwn) return;
    emitAx(appElement(pid), windowElement(window), ax::focusedWindowChanged);
    emitAx(appElement(pid), windowElement(window), ax::mainWindowChanged);
}

// hiddenWindows maps each window that hide minimized to whether it has since been seen iconic.
// Such a window counts as shown only after it was seen iconic and then was not. A window manager
// slow to iconify therefore does not undo the hide, while any window outside the map that is
// visible does.
void X11Session::settleHiddenApps() {
    for (auto& [pid, group] : apps_) {
        if (!group.hidden) continue;
        bool shown = false;
        for (xcb_window_t id : group.windows) {
            const ClientWindow* w = client(id);
            if (!w) continue;
            auto hiddenIt = group.hiddenWindows.find(id);
            if (hiddenIt == group.hiddenWindows.end()) {
                if (!w->isIconic()) shown = true; // a window that was never hidden is showing
            } else if (w->isIconic()) {
                hiddenIt->second = true;
            } else if (hiddenIt->second) {
                shown = true; // seen minimized by the hide, now back
            }
        }
        if (shown) {
            group.hidden = false;
            group.hiddenWindows.clear();
        }
    }
}

// Compares each window's minimized state with the last reported one and emits only the
// transitions.
void X11Session::reportMinimizedChanges() {
    for (auto& [id, w] : clients_) {
        const bool now = isMinimized(w);
        if (now == w.reportedMinimized) continue;
        w.reportedMinimized = now;
        emitAx(windowElement(id), windowElement(id),
               now ? ax::windowMiniaturized : ax::windowDeminiaturized);
    }
}

// MARK: - State

const ClientWindow* X11Session::client(xcb_window_t window) const {
    auto it = clients_.find(window);
    return it == clients_.end() ? nullptr : &it->second;
}

AppGroup* X11Session::app(Pid pid) {
    auto it = apps_.find(pid);
    return it == apps_.end() ? nullptr : &it->second;
}

// Iconic windows count as minimized, except those iconified by hiding their app while the app is
// still hidden; those belong to the hide.
bool X11Session::isMinimized(const ClientWindow& w) const {
    if (!w.isIconic()) return false;
    auto it = apps_.find(w.appPid);
    return !(it != apps_.end() && it->second.hidden && it->second.hiddenWindows.count(w.id));
}

bool X11Session::isOnscreen(const ClientWindow& w) const {
    // Visible means mapped, not iconic, and on the current desktop as ClientWindow::isOnDesktop
    // judges it.
    return w.mapped && !w.isIconic() && w.isOnDesktop(currentDesktop_);
}

// Returns the globally active window if it belongs to this app, else the app's last active window
// if that still exists, else None.
xcb_window_t X11Session::focusedWindow(const AppGroup& group) const {
    if (const ClientWindow* w = client(active_); w && w->appPid == group.pid) return active_;
    if (client(group.lastActive)) return group.lastActive;
    return XCB_WINDOW_NONE;
}

// _NET_CLIENT_LIST_STACKING is ordered bottom to top, so it is walked in reverse. Known windows
// missing from it follow in client list order, and each window appears once.
std::vector<xcb_window_t> X11Session::stackingFrontToBack() const {
    std::vector<xcb_window_t> out;
    out.reserve(clients_.size());
    std::set<xcb_window_t> listed;
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it)
        if (clients_.count(*it) && listed.insert(*it).second) out.push_back(*it);
    for (xcb_window_t id : clientList_)
        if (listed.insert(id).second) out.push_back(id);
    return out;
}

// The identifier and name come from the matched desktop entry, else from WM_CLASS. The policy is
// regular only if some window isAppWindow and the app is not our own. The launch date is the
// process start time when known, else when the app was first seen.
RunningApplication X11Session::running(const AppGroup& group) const {
    RunningApplication app;
    app.pid = group.pid;
    if (group.entry) {
        app.bundleIdentifier = group.entry->id;
    } else if (!group.wmClass.empty()) {
        app.bundleIdentifier = group.wmClass;
    }
    app.executablePath = group.process.executablePath;
    if (group.entry && !group.entry->name.empty()) {
        app.localizedName = group.entry->name;
    } else if (!group.wmClass.empty()) {
        app.localizedName = group.wmClass;
    } else if (group.isOwn) {
        app.localizedName = "Trevlin";
    }
    app.isHidden = group.hidden;
    const bool regular = !group.isOwn && std::any_of(group.windows.begin(), group.windows.end(),
                                                     [&](xcb_window_t id) {
                                                         const ClientWindow* w = client(id);
                                                         return w && w->isAppWindow();
                                                     });
    app.activationPolicy = regular ? ActivationPolicy::regular : ActivationPolicy::accessory;
    app.launchDate = group.process.launchDate.value_or(group.discoveredAt);
    return app;
}

std::optional<RunningApplication> X11Session::ownApplication() const {
    // If the own process has windows it is reported like any other group; otherwise a minimal
    // accessory record is returned.
    if (auto it = apps_.find(options_.ownPid); it != apps_.end()) return running(it->second);
    RunningApplication own;
    own.pid = options_.ownPid;
    own.localizedName = "Trevlin";
    own.activationPolicy = ActivationPolicy::accessory;
    return own;
}

// MARK: - Requests

xcb_timestamp_t X11Session::serverTime() {
    // A broken connection returns the last server time seen without asking the server.
    if (isBroken()) return lastTime_;
    // A zero-length append changes nothing but makes the server stamp a PropertyNotify.
    xcb_change_property(c_, XCB_PROP_MODE_APPEND, helper_, atoms_._TREVLIN_TIMESTAMP,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    // Waits are bounded: while another client grabs the server, the last time we saw serves.
    bool stamped = false;
    // Events other than the helper's notification go into held_, not away, so the next pump
    // handles them in order.
    while (!stamped) {
        xcb_generic_event_t* e = xcb_poll_for_event(c_);
        if (!e) {
            // When replies_.waitReadable gives up, the loop ends and lastTime_, the time of the
            // last event seen, is returned.
            if (!replies_.waitReadable()) break;
            continue;
        }
        if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (p->window == helper_) {
                lastTime_ = p->time;
                std::free(e);
                stamped = true;
                continue;
            }
        }
        held_.push_back(e); // handled by the next pump, in order
    }
    // The held events sit in our own queue, not on the descriptor, so a pump has to be scheduled
    // explicitly.
    if (!held_.empty()) flushSoon();
    return lastTime_;
}

void X11Session::sendToRoot(xcb_window_t window, xcb_atom_t type, std::uint32_t d0,
                            std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
                            std::uint32_t d4) {
    // Client messages to the window manager go to the root with the substructure redirect and
    // notify masks and propagate off. The window field names the window the message is about.
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = type;
    e.data.data32[0] = d0;
    e.data.data32[1] = d1;
    e.data.data32[2] = d2;
    e.data.data32[3] = d3;
    e.data.data32[4] = d4;
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
}

void X11Session::flushSoon() {
    // Sends queued requests at once. pumpScheduled_ keeps it to at most one pending pump however
    // often this is called.
    if (c_) xcb_flush(c_);
    // Replies we waited for may have brought events into xcb's queue without the descriptor
    // turning readable again; look at them on the next turn of the queue.
    if (pumpScheduled_) return;
    pumpScheduled_ = true;
    std::weak_ptr<X11Session> weak = weak_from_this();
    queue_.async([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->pumpScheduled_ = false;
        self->pump();
    });
}

constexpr std::uint32_t sourcePager = 2; // EWMH source indication: a pager or taskbar, i.e. the user

// Returns true once the request is sent, not once the window is active.
bool X11Session::activateWindow(xcb_window_t window) {
    const ClientWindow* w = client(window);
    if (!w || isBroken()) return false;
    const xcb_timestamp_t time = serverTime();
    w = client(window);
    if (!w) return false;
    pendingActivation_.reset();
    // Window managers differ on a window elsewhere (switch there, or bring it here); switching
    // first gives the same result on all of them. The activation follows once the switch is
    // done: a window manager that focuses a window of the new desktop as it switches (xfwm4)
    // would otherwise see our request as older than that focus and refuse it.
    if (w->desktop && *w->desktop != allDesktops && currentDesktop_ &&
        *w->desktop != *currentDesktop_ && (!desktopCount_ || *w->desktop < *desktopCount_)) {
        // The switch carries the same timestamp. The activation itself is sent by
        // finishActivation, either when refreshDirty sees the new desktop or after switchWait.
        // This path applies only to a window on one known desktop, other than the current one, and
        // below the desktop count when that is known.
        sendToRoot(root_, atoms_._NET_CURRENT_DESKTOP, *w->desktop, time);
        std::weak_ptr<X11Session> weak = weak_from_this();
        pendingActivation_ = PendingActivation{
            window, *w->desktop, queue_.asyncAfter(switchWait, [weak] {
                if (auto self = weak.lock()) self->finishActivation(); // it never said: go on
            })};
        flushSoon();
        return true;
    }
    // The data words are the source, the timestamp and our currently active window, in the order
    // _NET_ACTIVE_WINDOW expects.
    sendToRoot(window, atoms_._NET_ACTIVE_WINDOW, sourcePager, time, active_);
    flushSoon();
    return true;
}

void X11Session::finishActivation() {
    // The pending state is cleared before sending, so the desktop notification and the fallback
    // timer cannot both send the activation.
    if (!pendingActivation_) return;
    const PendingActivation pending = *pendingActivation_;
    pendingActivation_.reset();
    pending.fallback.cancel();
    if (!client(pending.window) || isBroken()) return;
    const xcb_timestamp_t time = serverTime();
    sendToRoot(pending.window, atoms_._NET_ACTIVE_WINDOW, sourcePager, time, active_);
    flushSoon();
}

bool X11Session::minimize(xcb_window_t window) {
    if (!client(window) || isBroken()) return false;
    constexpr std::uint32_t iconicState = 3;
    // WM_CHANGE_STATE with IconicState (3) asks the window manager to iconify the window, as ICCCM
    // defines.
    sendToRoot(window, atoms_.WM_CHANGE_STATE, iconicState);
    flushSoon();
    return true;
}

bool X11Session::restore(xcb_window_t window) {
    const ClientWindow* w = client(window);
    if (!w || isBroken()) return false;
    // ICCCM: an iconic window returns to the normal state by being mapped; the window manager
    // gets the map request and de-iconifies it.
    xcb_map_window(c_, window);
    flushSoon();
    return true;
}

bool X11Session::raise(xcb_window_t window) {
    if (!client(window) || isBroken()) return false;
    // No sibling plus stack mode Above asks the window manager to put the window above the others.
    sendToRoot(window, atoms_._NET_RESTACK_WINDOW, sourcePager, XCB_WINDOW_NONE,
               XCB_STACK_MODE_ABOVE);
    flushSoon();
    return true;
}

bool X11Session::close(xcb_window_t window) {
    if (!client(window) || isBroken()) return false;
    // Only asks the window manager to close the window; the client may refuse or ask the user
    // first.
    sendToRoot(window, atoms_._NET_CLOSE_WINDOW, serverTime(), sourcePager);
    flushSoon();
    return true;
}

// Minimizes each visible window of the app and records it in hiddenWindows as not yet seen iconic.
// Windows already iconic stay out of the map, so unhide will not restore windows the user
// minimized. Our own app cannot be hidden.
bool X11Session::hide(Pid pid) {
    AppGroup* group = app(pid);
    if (!group || group->isOwn) return false;
    group->hidden = true;
    for (xcb_window_t id : group->windows) {
        const ClientWindow* w = client(id);
        if (!w || w->isIconic() || group->hiddenWindows.count(id)) continue;
        group->hiddenWindows[id] = false;
        minimize(id);
    }
    return true;
}

bool X11Session::unhide(Pid pid) {
    AppGroup* group = app(pid);
    if (!group || !group->hidden) return false;
    // Copied because the group's state must already read as not hidden while the loop restores the
    // windows.
    const auto windows = group->hiddenWindows;
    group->hidden = false;
    group->hiddenWindows.clear();
    for (auto [id, seen] : windows)
        restore(id);
    return true;
}

// Asks every window to close. If the group is a local process with a known start time and a signal
// function is set, it also schedules SIGTERM after quitGracePeriod, subject to the checks below.
// It returns true without waiting for either.
bool X11Session::quit(Pid pid) {
    AppGroup* group = app(pid);
    if (!group || group->isOwn) return false;
    for (xcb_window_t id : std::vector<xcb_window_t>(group->windows))
        close(id);
    if (!group->isLocalProcess || !group->process.startTicks || !options_.signalProcess)
        return true;
    const std::uint64_t startTicks = *group->process.startTicks;
    std::weak_ptr<X11Session> weak = weak_from_this();
    queue_.asyncAfter(options_.quitGracePeriod, [weak, pid, startTicks] {
        auto self = weak.lock();
        if (!self) return;
        // Only a process that closed every window yet lingers: one still showing a window may be
        // asking whether to save, and a signal now would throw the user's work away. And only
        // the very process we asked (not a new one with its pid), and only one of ours.
        if (self->apps_.count(pid)) return;
        const ProcessInfo now = ProcessInfo::read(pid);
        // startTicks identifies this exact process: a pid reused by a new process has a different
        // start time.
        if (now.startTicks != startTicks || now.owner != ::getuid()) return;
        self->options_.signalProcess(pid, SIGTERM);
    });
    return true;
}

// Tries the desktop entry's theme icon first. Otherwise it reads each window's _NET_WM_ICON in
// turn, one round trip each, and returns the first that chooseIcon accepts. Without a working
// connection, or while the server is stalled, only the theme icon can be found.
std::optional<AppIcon> X11Session::icon(Pid pid, int fitting) {
    AppGroup* group = app(pid);
    if (!group) return std::nullopt;
    // The app's own icon, as its desktop file names it, before whatever its windows carry.
    if (group->entry && !group->entry->icon.empty())
        if (auto file = findThemeIcon(group->entry->icon, options_.iconFolders, fitting))
            if (auto icon = readPngIcon(*file)) return icon;
    if (isBroken() || replies_.stalled()) return std::nullopt;
    for (xcb_window_t id : group->windows) {
        auto cookie = xcb_get_property(c_, 0, id, atoms_._NET_WM_ICON, XCB_ATOM_CARDINAL, 0,
                                       iconLongs);
        Reply reply(replies_.get<xcb_get_property_reply_t>(cookie));
        if (auto icon = chooseIcon(cardinals(reply.r), fitting)) {
            flushSoon();
            return icon;
        }
    }
    flushSoon();
    return std::nullopt;
}

// Lists the monitors from RandR, primary first, falling back to the root window's size. Each
// monitor's usable area is clipped to the current desktop's _NET_WORKAREA, and both rects are
// turned to y-up coordinates. The result is cached in lastScreens_ and returned from the cache
// while the server is stalled.
std::vector<Screen> X11Session::screens() {
    std::vector<Screen> out;
    if (isBroken()) return out;
    if (replies_.stalled()) return lastScreens_; // the screens rarely change during a grab
    // The final 1 asks for active monitors only.
    auto monitorsCookie = xcb_randr_get_monitors(c_, root_, 1);
    auto workareaCookie =
        xcb_get_property(c_, 0, root_, atoms_._NET_WORKAREA, XCB_ATOM_CARDINAL, 0, 4096);
    auto geometryCookie = xcb_get_geometry(c_, root_);
    auto* monitors = replies_.get<xcb_randr_get_monitors_reply_t>(monitorsCookie);
    Reply workarea(replies_.get<xcb_get_property_reply_t>(workareaCookie));
    auto* rootGeometry = replies_.get<xcb_get_geometry_reply_t>(geometryCookie);

    struct Monitor {
        std::string name;
        Rect rect;
        bool primary;
    };
    std::vector<Monitor> found;
    if (monitors) {
        auto it = xcb_randr_get_monitors_monitors_iterator(monitors);
        for (; it.rem; xcb_randr_monitor_info_next(&it)) {
            const auto* m = it.data;
            std::string name;
            // Monitor names are atoms, resolved with one round trip each; a failed lookup leaves
            // the name empty.
            auto nameCookie = xcb_get_atom_name(c_, m->name);
            if (auto* n = replies_.get<xcb_get_atom_name_reply_t>(nameCookie)) {
                name.assign(xcb_get_atom_name_name(n),
                            static_cast<std::size_t>(xcb_get_atom_name_name_length(n)));
                std::free(n);
            }
            found.push_back({name, Rect{{double(m->x), double(m->y)},
                                        {double(m->width), double(m->height)}},
                             m->primary != 0});
        }
    }
    if (found.empty() && rootGeometry)
        found.push_back({"screen", Rect{{0, 0}, {double(rootGeometry->width),
                                                 double(rootGeometry->height)}},
                         true});
    // stable_partition keeps RandR's order among the non-primary monitors.
    std::stable_partition(found.begin(), found.end(), [](const Monitor& m) { return m.primary; });

    std::optional<Rect> work;
    auto values = cardinals(workarea.r);
    const std::size_t desktop = currentDesktop_.value_or(0);
    // _NET_WORKAREA holds x, y, width and height per desktop, so desktop 2 uses values 8 to 11 and
    // needs at least 12. An unknown current desktop uses the first set.
    if (values.size() >= 4 * (desktop + 1))
        work = Rect{{double(values[4 * desktop]), double(values[4 * desktop + 1])},
                    {double(values[4 * desktop + 2]), double(values[4 * desktop + 3])}};
    if (!found.empty()) {
        // The ports count y upward from the bottom of the primary screen.
        const double flip = found.front().rect.maxY();
        auto up = [&](Rect r) { return Rect{{r.origin.x, flip - r.maxY()}, r.size}; };
        for (const Monitor& m : found) {
            Rect visible = m.rect;
            if (work) {
                const double x0 = std::max(m.rect.minX(), work->minX());
                const double y0 = std::max(m.rect.minY(), work->minY());
                const double x1 = std::min(m.rect.maxX(), work->maxX());
                const double y1 = std::min(m.rect.maxY(), work->maxY());
                // Intersects the monitor with the work area, or keeps the whole monitor if they do
                // not overlap. For example, monitor 0,0 1920x1080 and work area 0,32 1920x1048
                // give visible 0,32 1920x1048.
                if (x1 > x0 && y1 > y0) visible = Rect{{x0, y0}, {x1 - x0, y1 - y0}};
            }
            out.push_back({m.name, up(m.rect), up(visible)});
        }
    }
    std::free(monitors);
    std::free(rootGeometry);
    flushSoon();
    // An empty result leaves the cached list as it was.
    if (!out.empty()) lastScreens_ = out;
    return out;
}

std::optional<Point> X11Session::pointer() {
    if (isBroken() || replies_.stalled()) return std::nullopt;
    // Root coordinates with y pointing down, unlike the y-up rects from screens().
    auto* reply = replies_.get<xcb_query_pointer_reply_t>(xcb_query_pointer(c_, root_));
    if (!reply) return std::nullopt;
    Point p{double(reply->root_x), double(reply->root_y)};
    std::free(reply);
    flushSoon();
    return p;
}

// MARK: - Motion

bool X11Session::reduceMotion() {
    // The first call subscribes to this screen's settings selection and starts the GnomeAnimations
    // source; later calls only read cached values. It returns true only when animations are known
    // to be off. The settings daemon's value wins, then the other source, and with neither
    // animations are assumed on.
    if (!watchingMotion_) {
        watchingMotion_ = true;
        if (!isBroken()) {
            // The selection is per screen; screen 0 gives "_XSETTINGS_S0".
            const std::string name = "_XSETTINGS_S" + std::to_string(screenNumber_);
            if (auto* r = replies_.get<xcb_intern_atom_reply_t>(xcb_intern_atom(
                    c_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()))) {
                xsettingsSelection_ = r->atom;
                std::free(r);
            }
            watchXSettings();
        }
        gnomeAnimations_ = std::make_unique<GnomeAnimations>();
        // The callback is empty because reduceMotion polls value() instead.
        gnomeAnimations_->start(queue_, [](bool) {});
    }
    std::optional<bool> animations = xsettingsAnimations_;
    if (!animations && gnomeAnimations_) animations = gnomeAnimations_->value();
    return !animations.value_or(true);
}

// Finds the selection's owner. A new owner is subscribed to and its cached value dropped, then the
// settings are read from whoever owns the selection now. A late answer sets xsettingsDirty_ so
// refreshDirty tries again.
void X11Session::watchXSettings() {
    if (isBroken() || xsettingsSelection_ == XCB_ATOM_NONE) return;
    bool late = false;
    auto* owner = replies_.get<xcb_get_selection_owner_reply_t>(
        xcb_get_selection_owner(c_, xsettingsSelection_), &late);
    if (late) {
        xsettingsDirty_ = true; // ask again once the server answers
        return;
    }
    const xcb_window_t now = owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
    std::free(owner);
    if (now != xsettingsOwner_) {
        xsettingsOwner_ = now;
        xsettingsAnimations_.reset();
        if (now == XCB_WINDOW_NONE) return;
        // Watch first, then read: a change between the two is then never missed.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, now, XCB_CW_EVENT_MASK, &mask);
    }
    if (xsettingsOwner_ != XCB_WINDOW_NONE) readXSettings();
}

// Reads the owner's settings as bytes, up to 256 KiB, and takes the animation setting from them. A
// missing property, or one not in format 8, clears the value.
void X11Session::readXSettings() {
    bool late = false;
    Reply reply(replies_.get<xcb_get_property_reply_t>(
        xcb_get_property(c_, 0, xsettingsOwner_, atoms_._XSETTINGS_SETTINGS,
                         XCB_GET_PROPERTY_TYPE_ANY, 0, 65536),
        &late));
    if (late) {
        xsettingsDirty_ = true;
        return;
    }
    if (!reply.r || reply.r->format != 8) {
        xsettingsAnimations_.reset();
        return;
    }
    xsettingsAnimations_ = xsettingsEnableAnimations(
        {static_cast<const std::uint8_t*>(xcb_get_property_value(reply.r)),
         static_cast<std::size_t>(xcb_get_property_value_length(reply.r))});
    flushSoon();
}

// MARK: - Notifications

Cancellable X11Session::subscribeWorkspace(std::function<void(const WorkspaceEvent&)> handler) {
    // Handlers run later from the queue, never inside emitWorkspace. Cancelling the returned
    // handle stops further calls, and the entry is pruned when the next event is delivered.
    Cancellable handle = Cancellable::make();
    subscribers_.push_back({handle, std::move(handler)});
    return handle;
}

void X11Session::emitWorkspace(WorkspaceEvent::Kind kind, std::optional<RunningApplication> app) {
    // Events are suppressed while quiet_ is set and otherwise delivered through the queue. The
    // weak reference means nothing runs after the session is gone.
    if (quiet_) return;
    WorkspaceEvent event{kind, std::move(app)};
    std::weak_ptr<X11Session> weak = weak_from_this();
    queue_.async([weak, event] {
        auto self = weak.lock();
        if (!self) return;
        std::erase_if(self->subscribers_, [](const Subscriber& s) { return s.handle.isCancelled(); });
        // Copies: a handler may subscribe or cancel while we walk.
        const auto subscribers = self->subscribers_;
        for (const auto& s : subscribers)
            if (!s.handle.isCancelled()) s.handler(event);
    });
}

void X11Session::emitAx(Element subscribedOn, Element element, std::string_view name) {
    // Called synchronously through axSink_ when one is set, unless quiet_ is set.
    if (axSink_ && !quiet_) axSink_(subscribedOn, element, name);
}

} // namespace trevlin::x11
