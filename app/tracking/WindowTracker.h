// The live picture of running apps and their windows, and the producer of the switcher's
// snapshot of items. Fed by workspace notifications, Accessibility observers and the window
// server; performs window activation and the panel's window actions.
//
// One logical clock orders everything: every app registration, window registration and use takes
// the next value, so `order` stamps record first appearance and `lastUsed` stamps recency. The
// tracker never sorts; the switcher sorts on these stamps.
#pragma once

#include "platform/Platform.h"
#include "tracking/OwnWindowRecord.h"
#include "tracking/ServerWindow.h"
#include "tracking/TrackedApp.h"
#include "tracking/TrackedWindow.h"
#include "trevlin/DefaultsDomain.h"
#include "trevlin/SwitcherItem.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace trevlin {

class WindowTracker : public std::enable_shared_from_this<WindowTracker> {
public:
    /// Subscribed on each app's application element.
    static constexpr std::array<std::string_view, 3> appNotifications{
        ax::windowCreated, ax::focusedWindowChanged, ax::mainWindowChanged};
    /// Subscribed on each registered window element.
    static constexpr std::array<std::string_view, 4> windowNotifications{
        ax::elementDestroyed, ax::titleChanged, ax::windowMiniaturized, ax::windowDeminiaturized};

    /// Subscription attempts after the first one; they run one second apart.
    static constexpr int maximumRetries = 5;
    static constexpr Seconds retryDelay = 1.0;
    /// How long Accessibility calls on one app may block before giving up.
    static constexpr Seconds messagingTimeout = 0.4;

    /// `defaults` is the application's defaults domain (read for "debugWindowDump"; null means
    /// never dump); `logFolder` is where "windows.txt" goes, normally WindowDump::standardFolder()
    /// (absent: never dump). The platform's services must outlive the tracker. Callbacks hold the
    /// tracker weakly, hence the shared pointer.
    static std::shared_ptr<WindowTracker> create(const Platform& platform,
                                                 std::shared_ptr<DefaultsDomain> defaults,
                                                 std::optional<std::filesystem::path> logFolder);

    ~WindowTracker();
    WindowTracker(const WindowTracker&) = delete;
    WindowTracker& operator=(const WindowTracker&) = delete;

    /// Subscribes to workspace and own-window notifications and tracks the running apps in
    /// launch order. Later calls do nothing.
    void start();

    /// Every admitted window, every tracked regular app without one, and Trevlin's own windows,
    /// numbered for the number shortcuts. Windows first, then windowless apps, then own windows;
    /// not in recency order.
    std::vector<SwitcherItem> snapshot();

    // Window activation and the panel's actions. None reports failure: a step that cannot be
    // done is skipped, and the next snapshot shows the real state.
    void activate(const SwitcherItem& item);
    void close(const SwitcherItem& item);
    void toggleMinimized(const SwitcherItem& item);
    void toggleHidden(const SwitcherItem& item);
    void quit(const SwitcherItem& item);

    // Read-only views of the state, for diagnostics and tests.
    const std::map<Pid, std::shared_ptr<TrackedApp>>& apps() const { return apps_; }
    const std::map<WindowNumber, TrackedWindow>& windows() const { return windows_; }
    const std::map<WindowNumber, OwnWindowRecord>& ownWindows() const { return ownWindows_; }
    std::int64_t clock() const { return clock_; }
    std::int64_t ownAppOrder() const { return ownAppOrder_; }
    Pid ownPID() const { return ownPID_; }

private:
    struct PassKey {};

public:
    WindowTracker(PassKey, const Platform& platform, std::shared_ptr<DefaultsDomain> defaults,
                  std::optional<std::filesystem::path> logFolder);

private:
    std::int64_t stamp() { return ++clock_; }

    void track(const RunningApplication& app);
    void untrack(Pid pid);
    void appActivated(const RunningApplication& app);
    void rescan();
    void scan(const TrackedApp& app);
    void subscribe(const std::shared_ptr<TrackedApp>& app, int attempt);
    TrackedWindow* registerWindow(Element element, Pid pid);
    void handle(std::string_view notification, Element element);
    ServerWindowMap prune();
    std::vector<SpaceId> visibleSpaces();
    std::vector<SpaceId> spaces(WindowNumber window);
    std::vector<SwitcherItem> ownWindowItems(std::optional<Pid> front,
                                             const std::vector<SpaceId>& visible);
    void ownWindowUsed(const OwnWindow& window);
    void activateOwnWindow(const SwitcherItem& item);
    bool dumpEnabled() const;
    void dumpWindows(const ServerWindowMap& serverWindows, const std::vector<SpaceId>& visible,
                     const std::vector<SwitcherItem>& items);

    TrackedApp* trackedApp(Pid pid);
    TrackedWindow* trackedWindow(const SwitcherItem& item);
    /// Whether the app is hidden right now (the workspace's answer, else the last one known).
    bool isHidden(TrackedApp& app);

    Platform platform_;
    std::shared_ptr<DefaultsDomain> defaults_;
    std::optional<std::filesystem::path> logFolder_;

    std::map<Pid, std::shared_ptr<TrackedApp>> apps_;
    std::map<WindowNumber, TrackedWindow> windows_;
    std::int64_t clock_ = 0;
    Pid ownPID_ = 0;
    std::int64_t ownAppOrder_ = 0;
    std::map<WindowNumber, OwnWindowRecord> ownWindows_;

    bool started_ = false;
    Cancellable workspaceSubscription_;
    Cancellable becameKeySubscription_;
};

} // namespace trevlin
