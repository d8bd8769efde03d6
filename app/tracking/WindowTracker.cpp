// The window tracker: apps and windows followed live, snapshots, activation and window actions.
#include "tracking/WindowTracker.h"

#include "tracking/WindowDump.h"
#include "tracking/WindowFocus.h"
#include "trevlin/AppIdentity.h"
#include "trevlin/NumberAssigner.h"
#include "trevlin/OwnWindowFilter.h"
#include "trevlin/SettingKeys.h"
#include "trevlin/WindowAdmission.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace trevlin {

namespace {

// The view borrows the optional's string and stays valid only while that string lives.
std::optional<std::string_view> view(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

std::string appID(const RunningApplication& app) {
    return AppIdentity::key(view(app.bundleIdentifier), view(app.executablePath),
                            view(app.localizedName));
}

// `visible` is sorted; Space lists are a handful of ids.
bool sharesSpace(const std::vector<SpaceId>& spaces, const std::vector<SpaceId>& visible) {
    // The result is false when `spaces` is empty. binary_search needs `visible` sorted, and
    // visibleSpaces provides that.
    return std::any_of(spaces.begin(), spaces.end(), [&](SpaceId space) {
        return std::binary_search(visible.begin(), visible.end(), space);
    });
}

// The layer as the admission rule sees it; a value beyond int is out of its range either way.
int clampedLayer(std::int64_t layer) {
    // Example: a layer of 2^40 becomes INT_MAX and -2^40 becomes INT_MIN, instead of wrapping.
    return static_cast<int>(std::clamp<std::int64_t>(layer, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

int spaceCount(const std::vector<SpaceId>& spaces) {
    return static_cast<int>(std::min<std::size_t>(spaces.size(), std::numeric_limits<int>::max()));
}

OwnWindowFilter::Window filterFacts(const OwnWindow& w) {
    return {w.isVisible, w.isMiniaturized, w.isTitled, w.isPanel, w.isNormalLevel, w.canBecomeKey};
}

// Launch order for apps that were already running; an app without a usable launch date counts
// as launched first.
Seconds launchKey(const RunningApplication& app) {
    // A NaN date is treated like a missing one. Minus infinity sorts before every real date.
    if (!app.launchDate || std::isnan(*app.launchDate))
        return -std::numeric_limits<Seconds>::infinity();
    return *app.launchDate;
}

} // namespace

std::shared_ptr<WindowTracker>
WindowTracker::create(const Platform& platform, std::shared_ptr<DefaultsDomain> defaults,
                      std::optional<std::filesystem::path> logFolder) {
    // PassKey keeps callers from constructing the tracker directly. It must be owned by a
    // shared_ptr, or weak_from_this returns an empty pointer and none of the callbacks would ever
    // reach it.
    return std::make_shared<WindowTracker>(PassKey{}, platform, std::move(defaults),
                                           std::move(logFolder));
}

WindowTracker::WindowTracker(PassKey, const Platform& platform,
                             std::shared_ptr<DefaultsDomain> defaults,
                             std::optional<std::filesystem::path> logFolder)
    : platform_(platform), defaults_(std::move(defaults)), logFolder_(std::move(logFolder)),
      ownPID_(platform.processes.ownPid()) {}

WindowTracker::~WindowTracker() {
    // Subscriptions and observers are released before the tracker goes away. The callbacks also
    // hold only weak pointers, so late events find no tracker.
    workspaceSubscription_.cancel();
    becameKeySubscription_.cancel();
    for (auto& [pid, app] : apps_) {
        if (app->observer) platform_.accessibility.removeObserver(*app->observer);
    }
}

// MARK: - Following apps and windows

void WindowTracker::start() {
    // A second call does nothing, so the subscriptions are never doubled.
    if (started_) return;
    started_ = true;

    std::weak_ptr<WindowTracker> weak = weak_from_this();
    // The callback holds a weak pointer, so the subscription does not keep the tracker alive;
    // events that arrive after its destruction are dropped.
    workspaceSubscription_ = platform_.workspace.subscribe([weak](const WorkspaceEvent& event) {
        auto self = weak.lock();
        if (!self) return;
        using Kind = WorkspaceEvent::Kind;
        switch (event.kind) {
        case Kind::launched:
            if (event.app) self->track(*event.app);
            break;
        case Kind::terminated:
            if (event.app) self->untrack(event.app->pid);
            break;
        case Kind::activated:
            if (event.app) self->appActivated(*event.app);
            break;
        case Kind::activeSpaceChanged:
            self->rescan();
            break;
        }
    });
    becameKeySubscription_ = platform_.ownWindows.subscribeBecameKey([weak](const OwnWindow& w) {
        if (auto self = weak.lock()) self->ownWindowUsed(w);
    });

    std::vector<RunningApplication> running = platform_.workspace.runningApplications();
    // Tracking in launch order gives earlier-launched apps the earlier order stamps. stable_sort
    // keeps the workspace's order among apps with equal keys, including all the undated ones.
    std::stable_sort(running.begin(), running.end(),
                     [](const RunningApplication& a, const RunningApplication& b) {
                         return launchKey(a) < launchKey(b);
                     });
    for (const RunningApplication& app : running)
        track(app);
    // The frontmost app is activated last, so it ends up with the latest lastUsed.
    if (auto front = platform_.workspace.frontmostApplication()) appActivated(*front);
}

void WindowTracker::track(const RunningApplication& app) {
    // The own app is never put in apps_; its windows come from ownWindows. Only its first order
    // stamp is kept, and 0 means it has not been taken yet.
    if (app.pid == ownPID_) {
        if (ownAppOrder_ == 0) ownAppOrder_ = stamp();
        return;
    }
    // Accessory and background apps have no windows a user switches to.
    if (app.activationPolicy != ActivationPolicy::regular || apps_.contains(app.pid)) return;

    auto tracked = std::make_shared<TrackedApp>();
    tracked->app = app;
    tracked->order = tracked->lastUsed = stamp();
    tracked->element = platform_.accessibility.applicationElement(app.pid);
    // An app that stops answering must not stall the main thread for long.
    platform_.accessibility.setMessagingTimeout(tracked->element, messagingTimeout);
    // The app must be in apps_ before subscribe, which only proceeds when apps_ holds this same
    // pointer.
    apps_[app.pid] = tracked;

    std::weak_ptr<WindowTracker> weak = weak_from_this();
    tracked->observer = platform_.accessibility.createObserver(
        app.pid, [weak](Element element, std::string_view notification) {
            if (auto self = weak.lock()) self->handle(notification, element);
        });
    subscribe(tracked, 0);
}

void WindowTracker::subscribe(const std::shared_ptr<TrackedApp>& app, int attempt) {
    auto it = apps_.find(app->app.pid);
    // The pointer comparison matters when a pid is reused: a retry scheduled for the old app finds
    // a different TrackedApp under the pid and stops.
    if (it == apps_.end() || it->second != app) return; // untracked or replaced meanwhile
    if (!app->observer) {
        scan(*app);
        return;
    }

    bool failed = false;
    for (std::string_view name : appNotifications) {
        const AxError result =
            platform_.accessibility.addNotification(*app->observer, app->element, name);
        // An already registered notification counts as success, so a retry that adds every name
        // again fails only on names that are still refused.
        if (result != AxError::success && result != AxError::notificationAlreadyRegistered)
            failed = true;
    }
    // Scan even when subscribing failed: an app that is still launching often refuses
    // notifications but already lists its windows.
    scan(*app);

    // With attempt starting at 0, an app gets at most maximumRetries + 1 subscription passes, each
    // followed by a scan.
    if (failed && attempt < maximumRetries) {
        std::weak_ptr<WindowTracker> weakSelf = weak_from_this();
        std::weak_ptr<TrackedApp> weakApp = app;
        // The pending retry holds only weak pointers. Once the tracker or the app is released, for
        // example by untrack, the retry does nothing.
        platform_.mainQueue.asyncAfter(retryDelay, [weakSelf, weakApp, attempt] {
            auto self = weakSelf.lock();
            auto tracked = weakApp.lock();
            if (self && tracked) self->subscribe(tracked, attempt + 1);
        });
    }
}

void WindowTracker::scan(const TrackedApp& app) {
    const Pid pid = app.app.pid;
    // When the windows list cannot be read it is taken as empty. Nothing is removed here; pruning
    // takes care of windows that are gone.
    const std::vector<Element> elements =
        platform_.accessibility.elements(app.element, ax::windows).value_or(std::vector<Element>{});
    for (Element element : elements)
        registerWindow(element, pid);
}

TrackedWindow* WindowTracker::registerWindow(Element element, Pid pid) {
    const std::optional<WindowNumber> number = platform_.windowServer.windowNumber(element);
    // Without a nonzero number the window cannot be keyed or matched against the server's list.
    if (!number || *number == 0) return nullptr;
    // A window that is already registered comes back as it is, without new reads; callers use this
    // to find it and stamp it.
    if (auto it = windows_.find(*number); it != windows_.end()) return &it->second;

    const std::optional<std::string> subrole = platform_.accessibility.text(element, ax::subrole);
    // Rejected elements are not remembered, so each scan checks them again.
    if (!WindowAdmission::hasWindowSubrole(view(subrole))) return nullptr;

    TrackedWindow window;
    window.id = *number;
    window.pid = pid;
    window.element = element;
    // Every admitted subrole other than the standard one is stored as the dialog constant. The
    // field always points at one of the two constants and owns no text.
    window.subrole = *subrole == WindowAdmission::Subrole::standard
                         ? WindowAdmission::Subrole::standard
                         : WindowAdmission::Subrole::dialog;
    window.title = platform_.accessibility.text(element, ax::title).value_or("");
    window.isMinimized = platform_.accessibility.boolean(element, ax::minimized).value_or(false);
    window.order = window.lastUsed = stamp();
    // windows_ is keyed and ordered by window number, which the merge walks in prune and snapshot
    // rely on. The returned pointer stays valid until that entry is erased.
    TrackedWindow& stored = windows_.emplace(*number, std::move(window)).first->second;

    if (TrackedApp* app = trackedApp(pid); app && app->observer) {
        // The window counts as watched only if every window notification was accepted. Without an
        // observer the flag stays false, and snapshot reads the title and minimized state afresh.
        stored.isWatched = true;
        for (std::string_view name : windowNotifications) {
            const AxError result =
                platform_.accessibility.addNotification(*app->observer, element, name);
            if (result != AxError::success && result != AxError::notificationAlreadyRegistered)
                stored.isWatched = false;
        }
    }
    return &stored;
}

void WindowTracker::appActivated(const RunningApplication& app) {
    // Tracking first covers an activation that arrives before its launch event; for a tracked app
    // it changes nothing.
    track(app);
    TrackedApp* tracked = trackedApp(app.pid);
    if (!tracked) return;
    tracked->lastUsed = stamp();
    scan(*tracked);
    // Stamped after the app, so the focused window is always more recent than its app.
    if (auto focused = platform_.accessibility.element(tracked->element, ax::focusedWindow)) {
        if (TrackedWindow* window = registerWindow(*focused, app.pid)) window->lastUsed = stamp();
    }
}

void WindowTracker::rescan() {
    // Windows on the Space just shown may have been created while we could not see them.
    for (const auto& [pid, app] : apps_)
        scan(*app);
    // appActivated also scans the front app again, and its focused window gets the newest stamp.
    if (auto front = platform_.workspace.frontmostApplication()) appActivated(*front);
}

void WindowTracker::handle(std::string_view notification, Element element) {
    auto& access = platform_.accessibility;
    if (notification == ax::windowCreated) {
        // For this notification the element is the new window itself.
        if (auto pid = access.pid(element)) registerWindow(element, *pid);
        return;
    }
    if (notification == ax::focusedWindowChanged || notification == ax::mainWindowChanged) {
        auto pid = access.pid(element);
        if (!pid) return;
        // Registering here picks up a window whose creation notice has not arrived yet.
        TrackedWindow* window = registerWindow(element, *pid);
        if (!window) return;
        // A background app moving focus among its own windows is not the user using them.
        auto front = platform_.workspace.frontmostApplication();
        // Example: a background mail app moving focus between two of its windows registers the
        // window but leaves both lastUsed values as they were.
        if (front && front->pid == *pid) window->lastUsed = stamp();
        return;
    }

    const bool destroyed = notification == ax::elementDestroyed;
    const bool titleChanged = notification == ax::titleChanged;
    const bool miniaturized = notification == ax::windowMiniaturized;
    const bool deminiaturized = notification == ax::windowDeminiaturized;
    if (!destroyed && !titleChanged && !miniaturized && !deminiaturized) return;

    // windows_ is keyed by number, so finding a window by its element takes a linear walk.
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const auto& entry) { return entry.second.element == element; });
    if (it == windows_.end()) return;
    if (destroyed) {
        windows_.erase(it);
    } else if (titleChanged) {
        it->second.title = access.text(element, ax::title).value_or("");
    } else {
        // `miniaturized` is true for the minimize notice and false for the deminimize one, because
        // only those two reach this branch.
        it->second.isMinimized = miniaturized;
    }
}

void WindowTracker::untrack(Pid pid) {
    auto it = apps_.find(pid);
    if (it == apps_.end()) return;
    // The app is moved out before the erase, so it stays alive while its observer is removed. When
    // it is released at the end, any pending retry can no longer lock it.
    const std::shared_ptr<TrackedApp> app = std::move(it->second);
    apps_.erase(it);
    if (app->observer) platform_.accessibility.removeObserver(*app->observer);
    // All windows of the pid go as well, so snapshot never meets a window without its app.
    std::erase_if(windows_, [pid](const auto& entry) { return entry.second.pid == pid; });
}

void WindowTracker::ownWindowUsed(const OwnWindow& window) {
    // Numbers below 1 and windows that fail the filter are ignored. The first use sets order, and
    // each use sets lastUsed.
    if (window.number < 1 || !OwnWindowFilter::isSwitchable(filterFacts(window))) return;
    const std::int64_t now = stamp();
    auto [it, inserted] = ownWindows_.try_emplace(window.number);
    if (inserted) it->second.order = now;
    it->second.lastUsed = now;
}

// MARK: - Snapshot

ServerWindowMap WindowTracker::prune() {
    const std::optional<std::vector<WindowListEntry>> list = platform_.windowServer.windowList();
    // An unreadable list gives an empty map; the `list` check below then keeps every tracked
    // window.
    ServerWindowMap serverWindows(list ? *list : std::vector<WindowListEntry>{});

    // Closed windows whose destruction notice we missed. Tracked windows and server entries are
    // both in window-number order, so one walk covers the two. A list that could not be read
    // says nothing about any window: forgetting them all would give every window a new order
    // and recency once the list reads again.
    const std::vector<ServerWindowMap::Entry>& listed = serverWindows.entries();
    auto server = listed.begin();
    // Example: tracked 5 and 9, listed 3, 5 and 12. The cursor moves past 3 to 5 and 5 is kept; it
    // then moves to 12, and 9 is erased.
    for (auto it = windows_.begin(); list && it != windows_.end();) {
        while (server != listed.end() && server->first < it->first)
            ++server;
        if (server != listed.end() && server->first == it->first) {
            ++it;
        } else {
            it = windows_.erase(it);
        }
    }

    // Apps whose termination notice we missed; the others get their current state (hidden,
    // activation policy, name) for this snapshot.
    std::vector<Pid> terminated;
    for (auto& [pid, app] : apps_) {
        std::optional<RunningApplication> current = platform_.workspace.application(pid);
        // Pids are collected first and untracked after the loop, because untrack erases from apps_
        // and would break this iteration.
        if (!current || current->isTerminated) {
            terminated.push_back(pid);
        } else {
            app->app = std::move(*current);
        }
    }
    for (Pid pid : terminated)
        untrack(pid);
    return serverWindows;
}

std::vector<SpaceId> WindowTracker::visibleSpaces() {
    std::vector<SpaceId> visible;
    // Duplicates are removed and the list is sorted, so sharesSpace can binary-search it.
    for (const DisplaySpaces& display : platform_.windowServer.displaySpaces()) {
        if (display.currentSpace) visible.push_back(*display.currentSpace);
    }
    std::sort(visible.begin(), visible.end());
    visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
    return visible;
}

std::vector<SpaceId> WindowTracker::spaces(WindowNumber window) {
    return platform_.windowServer.spacesOfWindow(window);
}

std::vector<SwitcherItem> WindowTracker::snapshot() {
    // Pruning comes first, so only listed windows and running apps enter the items, with app state
    // refreshed for this snapshot.
    const ServerWindowMap serverWindows = prune();
    const std::optional<RunningApplication> frontApp = platform_.workspace.frontmostApplication();
    const std::optional<Pid> front =
        frontApp ? std::optional<Pid>(frontApp->pid) : std::optional<Pid>();
    const std::vector<SpaceId> visible = visibleSpaces();

    // What every window item of an app shares, worked out once per app.
    struct AppEntry {
        const TrackedApp* app;
        std::string appID;
        bool hasListedWindow = false;
    };
    std::unordered_map<Pid, AppEntry> entries;
    entries.reserve(apps_.size());
    for (const auto& [pid, app] : apps_)
        entries.emplace(pid, AppEntry{app.get(), appID(app->app)});

    std::vector<SwitcherItem> items;
    // The reserve covers one item per window plus one per app; own windows are appended later.
    items.reserve(windows_.size() + apps_.size());
    // One Facts value for all windows, so its subrole text reuses its buffer instead of being
    // allocated per window.
    WindowAdmission::Facts facts;
    facts.subrole.emplace();
    // Both the tracked windows and the server's entries are in window-number order, so one
    // cursor walks the server's entries alongside.
    const std::vector<ServerWindowMap::Entry>& serverEntries = serverWindows.entries();
    auto server = serverEntries.begin();
    for (auto& [number, window] : windows_) {
        while (server != serverEntries.end() && server->first < number)
            ++server;
        // Once the server entries run out, no later tracked window can be listed. With an
        // unreadable list the map is empty, so no window items are made and every regular app gets
        // a windowless row.
        if (server == serverEntries.end()) break;
        if (server->first != number) continue;
        auto entry = entries.find(window.pid);
        // Windows whose app is not tracked produce no item.
        if (entry == entries.end()) continue;
        const ServerWindow& s = server->second;
        const TrackedApp& app = *entry->second.app;
        // No notification will tell us about this window, so what it shows is read now: a
        // minimized window whose state we missed would otherwise fail the liveness rule and
        // vanish from the list.
        if (!window.isWatched) {
            window.title = platform_.accessibility.text(window.element, ax::title).value_or("");
            window.isMinimized =
                platform_.accessibility.boolean(window.element, ax::minimized).value_or(false);
        }

        const std::vector<SpaceId> windowSpaces = spaces(number);
        std::optional<bool> isMain;
        // The main flag is read only for layers 1 and up; for other layers the facts carry no main
        // value.
        if (s.layer >= 1) isMain = platform_.accessibility.boolean(window.element, ax::main);

        if (window.subrole) {
            // A previous window without a subrole may have reset the buffer, so it is created
            // again before the assign.
            if (!facts.subrole) facts.subrole.emplace();
            facts.subrole->assign(*window.subrole);
        } else {
            facts.subrole.reset();
        }
        facts.layer = clampedLayer(s.layer);
        facts.width = s.bounds.size.width;
        facts.height = s.bounds.size.height;
        facts.alpha = s.alpha;
        facts.isMain = isMain;
        // A rejected window leaves hasListedWindow unchanged, so an app whose windows are all
        // rejected still gets its windowless row.
        if (!WindowAdmission::isSwitchable(facts)) continue;

        // A window for which the server reports no Space counts as being on a visible Space.
        const bool onVisible = windowSpaces.empty() || sharesSpace(windowSpaces, visible);
        if (!WindowAdmission::isStillOpen(s.isOnscreen, window.isMinimized, app.app.isHidden,
                                          spaceCount(windowSpaces), onVisible))
            continue;

        // This flag keeps the app from also getting a windowless row below.
        entry->second.hasListedWindow = true;
        items.emplace_back(SwitcherItem::Fields{
            .windowID = number,
            .pid = window.pid,
            .appID = entry->second.appID,
            .appName = app.app.localizedName.value_or(""),
            .title = window.title,
            .isMinimized = window.isMinimized,
            .isAppHidden = app.app.isHidden,
            .isOnVisibleSpace = onVisible,
            .isActiveApp = front && *front == window.pid,
            .lastUsed = window.lastUsed,
            .appOrder = app.order,
            .order = window.order,
            .number = std::nullopt,
        });
    }

    for (const auto& [pid, app] : apps_) {
        AppEntry& entry = entries.at(pid);
        if (entry.hasListedWindow) continue;
        // An app that turned itself into an accessory keeps its windows but not a row of its own.
        if (app->app.activationPolicy != ActivationPolicy::regular) continue;
        items.emplace_back(SwitcherItem::Fields{
            .windowID = std::nullopt,
            .pid = pid,
            .appID = std::move(entry.appID),
            .appName = app->app.localizedName.value_or(""),
            .title = "",
            .isMinimized = false,
            .isAppHidden = app->app.isHidden,
            .isOnVisibleSpace = true,
            .isActiveApp = front && *front == pid,
            .lastUsed = app->lastUsed,
            .appOrder = app->order,
            .order = 0,
            .number = std::nullopt,
        });
    }

    std::vector<SwitcherItem> own = ownWindowItems(front, visible);
    items.insert(items.end(), std::make_move_iterator(own.begin()),
                 std::make_move_iterator(own.end()));
    std::vector<SwitcherItem> numbered = NumberAssigner::assign(std::move(items));

    // The dump runs on every snapshot while enabled and receives the numbered items.
    if (dumpEnabled()) dumpWindows(serverWindows, visible, numbered);
    return numbered;
}

std::vector<SwitcherItem> WindowTracker::ownWindowItems(std::optional<Pid> front,
                                                        const std::vector<SpaceId>& visible) {
    std::vector<SwitcherItem> items;
    std::vector<WindowNumber> seen;
    const std::optional<RunningApplication> own = platform_.workspace.application(ownPID_);
    // When the own app cannot be read, the id is empty and the name falls back to "Trevlin".
    const std::string ownAppID = own ? appID(*own) : std::string();
    const std::string ownName =
        own && own->localizedName ? *own->localizedName : std::string("Trevlin");
    const bool ownHidden = own && own->isHidden;

    for (const OwnWindow& window : platform_.ownWindows.windows()) {
        if (window.number < 1 || !OwnWindowFilter::isSwitchable(filterFacts(window))) continue;
        // A window listed twice would give two rows with the same identity.
        if (std::find(seen.begin(), seen.end(), window.number) != seen.end()) continue;
        seen.push_back(window.number);

        auto [record, inserted] = ownWindows_.try_emplace(window.number);
        // A window seen for the first time gets one stamp for both order and recency.
        if (inserted) record->second.order = record->second.lastUsed = stamp();

        const std::vector<SpaceId> windowSpaces = spaces(window.number);
        items.emplace_back(SwitcherItem::Fields{
            .windowID = window.number,
            .pid = ownPID_,
            .appID = ownAppID,
            .appName = ownName,
            .title = window.title,
            .isMinimized = window.isMiniaturized,
            .isAppHidden = ownHidden,
            .isOnVisibleSpace = windowSpaces.empty() || sharesSpace(windowSpaces, visible),
            .isActiveApp = front && *front == ownPID_,
            .lastUsed = record->second.lastUsed,
            .appOrder = ownAppOrder_,
            .order = record->second.order,
            .number = std::nullopt,
        });
    }

    // Forget closed own windows, so that one reopened later counts as new.
    std::erase_if(ownWindows_, [&](const auto& entry) {
        return std::find(seen.begin(), seen.end(), entry.first) == seen.end();
    });
    return items;
}

// MARK: - Activation and window actions

TrackedApp* WindowTracker::trackedApp(Pid pid) {
    auto it = apps_.find(pid);
    return it == apps_.end() ? nullptr : it->second.get();
}

TrackedWindow* WindowTracker::trackedWindow(const SwitcherItem& item) {
    if (!item.windowID) return nullptr;
    auto it = windows_.find(*item.windowID);
    return it == windows_.end() ? nullptr : &it->second;
}

bool WindowTracker::isHidden(TrackedApp& app) {
    // When the workspace cannot report the app, the last known hidden state is returned.
    if (auto current = platform_.workspace.application(app.app.pid))
        app.app.isHidden = current->isHidden;
    return app.app.isHidden;
}

void WindowTracker::activate(const SwitcherItem& item) {
    // Items of the own app are handled through ownWindows, not through Accessibility.
    if (item.pid == ownPID_) {
        activateOwnWindow(item);
        return;
    }
    TrackedApp* app = trackedApp(item.pid);
    if (!app) return;
    // The app is unhidden first; otherwise the focused window would stay hidden.
    if (isHidden(*app)) platform_.workspace.unhide(item.pid);

    if (TrackedWindow* window = trackedWindow(item)) {
        // A minimized window is restored before the focus and raise; otherwise it would stay in
        // the Dock.
        if (window->isMinimized)
            platform_.accessibility.setAttribute(window->element, ax::minimized,
                                                 AttributeValue{false});
        WindowFocus::focus(platform_.windowServer, window->pid, window->id);
        platform_.accessibility.performAction(window->element, ax::raiseAction);
        // Most recent at once, before the app's own focus notifications arrive.
        window->lastUsed = stamp();
        return;
    }

    // A windowless entry, or a window closed since the snapshot: bring the app forward.
    app->lastUsed = stamp();
    // Window number 0 is passed in place of a particular window.
    platform_.windowServer.makeFrontmost(item.pid, 0);
    // The app is opened again only when the item asks for it and the app has a bundle path.
    if (item.reopensOnActivate() && app->app.bundlePath)
        platform_.workspace.openApplication(*app->app.bundlePath);
}

void WindowTracker::activateOwnWindow(const SwitcherItem& item) {
    if (!item.windowID) return;
    const std::vector<OwnWindow> windows = platform_.ownWindows.windows();
    auto it = std::find_if(windows.begin(), windows.end(),
                           [&](const OwnWindow& w) { return w.number == *item.windowID; });
    if (it == windows.end()) return;

    // The own app is activated before its window is restored and made key.
    platform_.workspace.activate(ownPID_, true);
    if (it->isMiniaturized) platform_.ownWindows.deminiaturize(it->number);
    platform_.ownWindows.makeKeyAndOrderFront(it->number);
    // Only a window that already has a record, such as one seen by a snapshot, gets a new recency
    // stamp.
    if (auto record = ownWindows_.find(it->number); record != ownWindows_.end())
        record->second.lastUsed = stamp();
}

void WindowTracker::close(const SwitcherItem& item) {
    if (item.pid == ownPID_) {
        if (item.windowID) platform_.ownWindows.performClose(*item.windowID);
        return;
    }
    TrackedWindow* window = trackedWindow(item);
    if (!window) return;
    // Closing presses the window's close button. A window without one is left open.
    if (auto button = platform_.accessibility.element(window->element, ax::closeButton))
        platform_.accessibility.performAction(*button, ax::pressAction);
}

void WindowTracker::toggleMinimized(const SwitcherItem& item) {
    // Own items are ignored by minimize, hide and quit.
    if (item.pid == ownPID_) return;
    TrackedWindow* window = trackedWindow(item);
    if (!window) return;
    // The tracked state follows when the app confirms with its notification.
    platform_.accessibility.setAttribute(window->element, ax::minimized,
                                         AttributeValue{!window->isMinimized});
}

void WindowTracker::toggleHidden(const SwitcherItem& item) {
    if (item.pid == ownPID_) return;
    TrackedApp* app = trackedApp(item.pid);
    if (!app) return;
    if (isHidden(*app)) {
        platform_.workspace.unhide(item.pid);
    } else {
        platform_.workspace.hide(item.pid);
    }
}

void WindowTracker::quit(const SwitcherItem& item) {
    if (item.pid == ownPID_) return;
    // Only a tracked app is terminated.
    if (trackedApp(item.pid)) platform_.workspace.terminate(item.pid);
}

// MARK: - Diagnostics

bool WindowTracker::dumpEnabled() const {
    // A dump needs a defaults domain, a log folder and the setting turned on.
    return defaults_ && logFolder_ && SettingKeys::debugWindowDump.read(*defaults_);
}

void WindowTracker::dumpWindows(const ServerWindowMap& serverWindows,
                                const std::vector<SpaceId>& visible,
                                const std::vector<SwitcherItem>& items) {
    auto& access = platform_.accessibility;
    WindowDump::Report report;
    report.visibleSpaces = visible;

    // Grouping by pid lets each app section find the windows it holds but no longer lists.
    std::unordered_map<Pid, std::vector<const TrackedWindow*>> windowsByPid;
    for (const auto& [number, window] : windows_)
        windowsByPid[window.pid].push_back(&window);

    for (const auto& [pid, app] : apps_) {
        WindowDump::AppSection section;
        section.pid = pid;
        section.bundleIdentifier = app->app.bundleIdentifier;
        section.localizedName = app->app.localizedName;
        section.activationPolicy = static_cast<std::int32_t>(app->app.activationPolicy);
        section.isHidden = app->app.isHidden;

        std::unordered_set<WindowNumber> reported;
        const std::vector<Element> elements =
            access.elements(app->element, ax::windows).value_or(std::vector<Element>{});
        for (Element element : elements) {
            WindowDump::WindowLine line;
            line.number = platform_.windowServer.windowNumber(element).value_or(0);
            line.role = access.text(element, ax::role);
            line.subrole = access.text(element, ax::subrole);
            line.title = access.text(element, ax::title).value_or("");
            line.isMain = access.boolean(element, ax::main);
            line.isMinimized = access.boolean(element, ax::minimized);
            line.isFocused = access.boolean(element, ax::focused);
            line.position = access.point(element, ax::position);
            line.size = access.size(element, ax::size);

            // A line whose number is 0 is not looked up and not counted as reported.
            const ServerWindow* server =
                line.number != 0 ? serverWindows.find(line.number) : nullptr;
            if (line.number != 0) reported.insert(line.number);
            if (server) {
                const ServerWindow& s = *server;
                auto tracked = windows_.find(line.number);
                const bool registered = tracked != windows_.end();

                WindowDump::ServerLine out;
                out.layer = s.layer;
                out.isOnscreen = s.isOnscreen;
                out.alpha = s.alpha;
                out.bounds = s.bounds;
                out.spaces = spaces(line.number);
                // Empty Space lists give false here, but the admission check below treats them as
                // visible, as snapshot does.
                out.isOnVisibleSpace = sharesSpace(out.spaces, visible);
                out.isRegistered = registered;

                // The same decision the snapshot takes, from the tracker's record when it has
                // one and from the reads just made otherwise.
                WindowAdmission::Facts facts;
                if (registered) {
                    // A registered window is judged by its stored subrole; an unregistered one by
                    // the subrole just read.
                    if (tracked->second.subrole) facts.subrole = *tracked->second.subrole;
                } else {
                    facts.subrole = line.subrole;
                }
                facts.layer = clampedLayer(s.layer);
                facts.width = s.bounds.size.width;
                facts.height = s.bounds.size.height;
                facts.alpha = s.alpha;
                if (s.layer >= 1) facts.isMain = line.isMain;
                // A registered window's minimized state comes from the tracker's record; otherwise
                // the fresh read is used, with false when it is absent.
                const bool minimized =
                    registered ? tracked->second.isMinimized : line.isMinimized.value_or(false);
                const bool onVisible = out.spaces.empty() || out.isOnVisibleSpace;
                out.isAdmitted =
                    WindowAdmission::isSwitchable(facts) &&
                    WindowAdmission::isStillOpen(s.isOnscreen, minimized, app->app.isHidden,
                                                 spaceCount(out.spaces), onVisible);
                line.server = std::move(out);
            }
            section.windows.push_back(std::move(line));
        }

        // operator[] adds an empty list for an app without tracked windows, so no strays are
        // reported for it.
        for (const TrackedWindow* window : windowsByPid[pid]) {
            if (!reported.contains(window->id))
                section.strays.push_back({window->id, window->title});
        }
        report.apps.push_back(std::move(section));
    }

    for (const SwitcherItem& item : items) {
        // Rows come from the numbered items, so they match the windowless rows the snapshot
        // returned.
        if (item.isWindowless()) report.windowless.push_back({item.pid, item.appName});
    }

    // A report that cannot be written is simply missing; the snapshot does not depend on it.
    WindowDump::write(*logFolder_, WindowDump::format(report));
}

} // namespace trevlin
