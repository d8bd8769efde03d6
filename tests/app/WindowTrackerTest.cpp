// The window tracker on the simulated desktop: what it learns from the workspace, Accessibility
// and the window server, and the snapshot it builds from that.
#include "TrackerFixture.h"

#include <cmath>
#include <gmock/gmock.h>
#include <limits>

namespace trevlin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// App options whose only setting is the launch date, used to make launch order differ from pid
// order.
sim::AppOptions launchedAt(Seconds date) {
    sim::AppOptions options;
    options.launchDate = date;
    return options;
}

// Window options that place the window on the given Spaces. An empty list is what the Everywhere
// windows use, and they count as on the shown Space.
sim::WindowOptions onSpaces(std::vector<SpaceId> spaces) {
    sim::WindowOptions options;
    options.spaces = std::move(spaces);
    return options;
}

TEST_F(TrackerTest, StartTracksRunningRegularAppsInLaunchOrder) {
    // The workspace lists them by pid; launch dates say otherwise.
    auto later = desktop.launch("Later", launchedAt(200));
    auto earlier = desktop.launch("Earlier", launchedAt(100));
    sim::AppOptions undatedOptions;
    // An app with no launch date sorts before the dated apps, as the order checks below show.
    undatedOptions.noLaunchDate = true;
    auto undated = desktop.launch("Undated", undatedOptions);
    sim::AppOptions accessoryOptions;
    accessoryOptions.policy = ActivationPolicy::accessory;
    auto helper = desktop.launch("Helper", accessoryOptions);
    auto l1 = later.window("L1");
    earlier.window("E1");
    earlier.window("E2");
    auto u1 = undated.window("U1");
    helper.window("Helper window");
    desktop.settle();

    start();
    const auto& apps = tracker->apps();
    // Only the three regular apps are tracked. The accessory Helper is left out, and the own app
    // is kept apart, with its own order given by ownAppOrder.
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_FALSE(apps.contains(helper.pid()));
    // Undated sorts before Earlier (100), which sorts before Later (200), even though Later was
    // launched first.
    EXPECT_LT(apps.at(undated.pid())->order, apps.at(earlier.pid())->order);
    EXPECT_LT(apps.at(earlier.pid())->order, apps.at(later.pid())->order);
    EXPECT_GT(tracker->ownAppOrder(), 0);
    EXPECT_FALSE(apps.contains(desktop.own().pid()));

    // Numbers follow launch order, then opening order.
    const auto items = snapshot();
    ASSERT_EQ(items.size(), 4u);
    // Numbers follow that order: U1 of Undated is 1, the two windows of Earlier take 2 and 3, and
    // L1 of Later is 4.
    EXPECT_EQ(find(items, windowId(u1))->number, 1);
    EXPECT_EQ(find(items, windowId(l1))->number, 4);
    for (const auto& window : earlier.windows()) {
        const int number = find(items, windowId(window))->number.value_or(-1);
        // Either 2 or 3 is accepted for each of Earlier's windows, so the test does not fix which
        // of the two comes first.
        EXPECT_TRUE(number == 2 || number == 3) << number;
    }
}

TEST_F(TrackerTest, SnapshotListsWindowsThenWindowlessAppsThenOwnWindows) {
    auto editor = desktop.launch("Editor");
    auto notes = editor.window("Notes");
    auto idle = desktop.launch("Idle");
    auto preferences = desktop.own().window("Preferences");
    editor.activate();
    start();

    const auto items = snapshot();
    // One app with a window, one without, and one own window give exactly one item of each kind,
    // in this order.
    ASSERT_THAT(ids(items), ElementsAre(windowId(notes), appId(idle), windowId(preferences)));

    const TrackedApp& editorApp = *tracker->apps().at(editor.pid());
    const TrackedWindow& notesWindow = tracker->windows().at(notes.number());
    const SwitcherItem& window = items[0];
    EXPECT_EQ(window.windowID, notes.number());
    EXPECT_EQ(window.pid, editor.pid());
    EXPECT_EQ(window.appID, "sim.editor");
    EXPECT_EQ(window.appName, "Editor");
    EXPECT_EQ(window.title, "Notes");
    EXPECT_FALSE(window.isMinimized);
    EXPECT_FALSE(window.isAppHidden);
    EXPECT_TRUE(window.isOnVisibleSpace);
    // Editor was activated before start, so its item is marked as the active app.
    EXPECT_TRUE(window.isActiveApp);
    EXPECT_EQ(window.lastUsed, notesWindow.lastUsed);
    EXPECT_EQ(window.appOrder, editorApp.order);
    EXPECT_EQ(window.order, notesWindow.order);
    EXPECT_EQ(window.number, 1);
    // The focused window is stamped after its app's activation.
    EXPECT_GT(notesWindow.lastUsed, editorApp.lastUsed);

    const SwitcherItem& windowless = items[1];
    // A windowless entry has no window number, an empty title, order 0 and no number, and it
    // counts as on the shown Space.
    EXPECT_FALSE(windowless.windowID);
    EXPECT_EQ(windowless.appID, "sim.idle");
    EXPECT_EQ(windowless.appName, "Idle");
    EXPECT_EQ(windowless.title, "");
    EXPECT_TRUE(windowless.isOnVisibleSpace);
    EXPECT_FALSE(windowless.isActiveApp);
    // Its lastUsed is the app's own stamp.
    EXPECT_EQ(windowless.lastUsed, tracker->apps().at(idle.pid())->lastUsed);
    EXPECT_EQ(windowless.order, 0);
    EXPECT_FALSE(windowless.number);

    const SwitcherItem& own = items[2];
    EXPECT_EQ(own.pid, desktop.own().pid());
    EXPECT_EQ(own.appID, "app.trevlin.mac");
    EXPECT_EQ(own.appName, "Trevlin");
    EXPECT_EQ(own.title, "Preferences");
    EXPECT_EQ(own.appOrder, tracker->ownAppOrder());
    // The own item is not the active app here, since Editor is frontmost, but it still gets a
    // number.
    EXPECT_FALSE(own.isActiveApp);
    EXPECT_TRUE(own.number.has_value());
}

TEST_F(TrackerTest, NotificationsKeepWindowsCurrentBetweenSnapshots) {
    auto app = desktop.launch("Editor");
    auto first = app.window("First");
    app.activate();
    start();

    auto second = app.window("Second"); // created and focused in the frontmost app
    auto items = snapshot();
    ASSERT_NE(find(items, windowId(second)), nullptr);
    EXPECT_EQ(mostRecent(items), windowId(second));

    first.setTitle("Renamed");
    second.minimize();
    items = snapshot();
    EXPECT_EQ(find(items, windowId(first))->title, "Renamed");
    EXPECT_TRUE(find(items, windowId(second))->isMinimized);

    second.restore();
    items = snapshot();
    EXPECT_FALSE(find(items, windowId(second))->isMinimized);

    // Destruction removes the window at once, not only at the next snapshot.
    second.close();
    desktop.settle();
    EXPECT_FALSE(tracker->windows().contains(second.number()));
}

TEST_F(TrackerTest, OnlyFocusChangesInTheFrontmostAppMakeAWindowRecent) {
    auto front = desktop.launch("Front");
    auto f1 = front.window("F1");
    auto f2 = front.window("F2");
    auto back = desktop.launch("Back");
    auto b1 = back.window("B1");
    back.window("B2");
    front.activate();
    start();
    auto before = snapshot();

    // The background app moves its own focus: not the user's doing.
    desktop.accessibility().setAttribute(b1.element(), ax::focused, AttributeValue{true});
    desktop.accessibility().setAttribute(b1.element(), ax::main, AttributeValue{true});
    auto after = snapshot();
    // B1's stamp is unchanged, so focus that moves inside the background app is ignored.
    EXPECT_EQ(find(after, windowId(b1))->lastUsed, find(before, windowId(b1))->lastUsed);

    desktop.accessibility().setAttribute(f1.element(), ax::focused, AttributeValue{true});
    after = snapshot();
    // Once F1 takes focus inside the frontmost app, its new stamp is later than F2's earlier
    // stamp, and F1 becomes the most recent item.
    EXPECT_GT(find(after, windowId(f1))->lastUsed, find(before, windowId(f2))->lastUsed);
    EXPECT_EQ(mostRecent(after), windowId(f1));
}

TEST_F(TrackerTest, FailingSubscriptionIsRetriedSixTimesOneSecondApartWithAScanEachTime) {
    auto app = desktop.launch("Stubborn");
    app.failSubscriptions(1'000'000);
    start(); // attempt at t = 0; retries at 1, 2, 3, 4 and 5 s
    // The subscription failed at start, so nothing has been registered yet.
    EXPECT_EQ(app.registrations(), 0u);

    // The window appears at 4.5 s. At 4.9 s no attempt has run since the one at 4 s, so it is
    // still unknown.
    desktop.advance(4.5);
    auto duringRetries = app.window("During retries");
    desktop.advance(0.4);
    EXPECT_FALSE(tracker->windows().contains(duringRetries.number()));
    desktop.advance(0.2); // t = 5.1: the sixth and last attempt scanned
    EXPECT_TRUE(tracker->windows().contains(duringRetries.number()));

    // Created after the last retry while subscriptions still fail, this window stays unknown even
    // 30 s later.
    auto afterRetries = app.window("After retries");
    desktop.advance(30);
    EXPECT_FALSE(tracker->windows().contains(afterRetries.number()));

    // Activation still scans the app.
    app.activate();
    desktop.settle();
    EXPECT_TRUE(tracker->windows().contains(afterRetries.number()));

    // Without notifications a closed window lingers until the window server stops listing it.
    duringRetries.close();
    desktop.settle();
    // Though closed, it is still tracked, because no destruction notice arrives. The snapshot then
    // finds the server no longer lists it, leaves it out, and drops it from windows().
    EXPECT_TRUE(tracker->windows().contains(duringRetries.number()));
    const auto items = snapshot();
    EXPECT_EQ(find(items, windowId(duringRetries)), nullptr);
    EXPECT_FALSE(tracker->windows().contains(duringRetries.number()));
}

TEST_F(TrackerTest, SubscriptionThatRecoversDeliversLaterWindows) {
    auto app = desktop.launch("Slow starter");
    // Subscriptions fail twice. By t = 1 s a retry has succeeded, and each of the three app
    // notifications is registered exactly once, not once per attempt.
    app.failSubscriptions(2);
    start();
    desktop.advance(1.0);
    EXPECT_EQ(app.registrations(ax::windowCreated), 1u);
    EXPECT_EQ(app.registrations(ax::focusedWindowChanged), 1u);
    EXPECT_EQ(app.registrations(ax::mainWindowChanged), 1u);

    auto window = app.window("Later");
    desktop.settle();
    // A window created after recovery arrives by notification alone, with no scan or activation.
    EXPECT_TRUE(tracker->windows().contains(window.number()));
    // Each registered window is watched for the four window notifications.
    EXPECT_EQ(app.registrations(ax::elementDestroyed), 1u);
    EXPECT_EQ(app.registrations(ax::windowDeminiaturized), 1u);
}

TEST_F(TrackerTest, AppWithoutObserverIsScannedOnActivationOnly) {
    auto app = desktop.launch("Unobservable");
    auto existing = app.window("Existing");
    // Observer creation fails only after the window exists, and the scan at start still tracks
    // that window.
    app.failObserverCreation();
    start();
    EXPECT_TRUE(tracker->windows().contains(existing.number()));
    EXPECT_EQ(tracker->apps().at(app.pid())->observer, std::nullopt);
    // Even without an observer, the app is given the tracker's messaging timeout.
    EXPECT_EQ(app.messagingTimeout(), WindowTracker::messagingTimeout);

    auto later = app.window("Later");
    desktop.advance(10);
    // With no observer, ten seconds pass and the later window is still not found; only the
    // activation below scans again.
    EXPECT_FALSE(tracker->windows().contains(later.number()));
    app.activate();
    desktop.settle();
    EXPECT_TRUE(tracker->windows().contains(later.number()));
}

TEST_F(TrackerTest, WindowsWithoutNotificationsShowTheirCurrentStateInEverySnapshot) {
    // Watched through the app, but the window's own subscriptions fail: its minimizing and
    // renaming are never announced.
    auto unwatchedWindow = desktop.launch("Unwatched window");
    // No observer at all: nothing about its windows is ever announced.
    auto unobservable = desktop.launch("Unobservable");
    unobservable.failObserverCreation();
    auto quiet = unobservable.window("Quiet");
    start();
    // Set after start, so the app-level subscriptions have already succeeded. Failing as many
    // subscriptions as there are window notifications makes every subscription for the next window
    // fail.
    unwatchedWindow.failSubscriptions(static_cast<int>(WindowTracker::windowNotifications.size()));
    auto lonely = unwatchedWindow.window("Lonely");
    desktop.settle();
    ASSERT_TRUE(tracker->windows().contains(lonely.number()));
    ASSERT_TRUE(tracker->windows().contains(quiet.number()));

    // Each window is minimized and renamed, then restored, and each snapshot must show the current
    // state. The snapshot therefore has to read these windows itself, since no notification
    // reports the changes.
    for (sim::SimWindow window : {lonely, quiet}) {
        window.minimize().setTitle("Renamed");
        desktop.settle();
        const auto items = snapshot();
        const SwitcherItem* item = find(items, windowId(window));
        ASSERT_NE(item, nullptr) << window.title();
        EXPECT_TRUE(item->isMinimized);
        EXPECT_EQ(item->title, "Renamed");

        window.restore();
        desktop.settle();
        const auto restored = snapshot();
        item = find(restored, windowId(window));
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->isMinimized);
    }
}

TEST_F(TrackerTest, SpaceChangeRescansEveryApp) {
    // Nothing tells the tracker about windows of this app, and it is not activated by the switch.
    auto quiet = desktop.launch("Quiet");
    quiet.failObserverCreation();
    auto busy = desktop.launch("Busy");
    start();
    auto away = quiet.window("Away", onSpaces({2}));
    busy.window("Busy on 2", onSpaces({2}));
    // A second passes and the quiet app's window on Space 2 is still unknown, since neither a
    // notification nor an activation reaches the tracker.
    desktop.advance(1);
    EXPECT_FALSE(tracker->windows().contains(away.number()));

    desktop.switchToSpace(2);
    desktop.settle();
    EXPECT_TRUE(tracker->windows().contains(away.number()));
    // Quiet is not frontmost, so its window was found by the rescan after the Space change, not by
    // activating it.
    EXPECT_FALSE(desktop.frontmost() == quiet);
}

TEST_F(TrackerTest, LivenessFollowsScreenMinimizedHiddenAndSpaces) {
    auto app = desktop.launch("Spaces");
    auto hidden = desktop.launch("Hidden");
    start();
    auto here = app.window("Here");
    auto there = app.window("There", onSpaces({2}));
    auto everywhere = app.window("Everywhere", onSpaces({}));
    auto offscreen = app.window("Off screen here");
    auto minimizedThere = app.window("Minimized there", onSpaces({3}));
    minimizedThere.minimize();
    auto hiddenWindow = hidden.window("Of a hidden app");
    hidden.hide();
    // Listed by the server on the shown Space but not on screen, for no reason we know of:
    // closing, or not drawn yet.
    server.editList = [&](std::vector<WindowListEntry>& list) {
        for (auto& entry : list) {
            if (entry.number == offscreen.number()) entry.isOnscreen = false;
        }
    };

    const auto items = snapshot();
    struct Case {
        sim::SimWindow window;
        bool listed;
        bool onVisibleSpace;
    };
    // Offscreen is on the shown Space but not on screen, so it is left out. There and
    // minimizedThere are listed although not on a shown Space, and the hidden app's window is
    // listed and counts as on one.
    const Case cases[] = {
        {here, true, true},        {there, true, false},          {everywhere, true, true},
        {offscreen, false, false}, {minimizedThere, true, false}, {hiddenWindow, true, true},
    };
    for (const Case& c : cases) {
        const SwitcherItem* item = find(items, windowId(c.window));
        ASSERT_EQ(item != nullptr, c.listed) << c.window.title();
        if (item) {
            EXPECT_EQ(item->isOnVisibleSpace, c.onVisibleSpace) << c.window.title();
        }
    }
    EXPECT_TRUE(find(items, windowId(hiddenWindow))->isAppHidden);
}

TEST_F(TrackerTest, AppWithOnlyToolPalettesGetsAWindowlessEntry) {
    auto paint = desktop.launch("Paint");
    start();
    sim::WindowOptions palette;
    palette.subrole = "AXFloatingWindow";
    // The AXFloatingWindow subrole keeps Tools from being tracked at all.
    auto tools = paint.window("Tools", palette);
    sim::WindowOptions floating;
    floating.layer = 3;
    floating.inBackground = true;
    auto colors = paint.window("Colors", floating); // a window subrole, but never the main window

    const auto items = snapshot();
    EXPECT_THAT(ids(items), ElementsAre(appId(paint)));
    EXPECT_FALSE(tracker->windows().contains(tools.number()));
    // Colors is tracked, but while it is not the main window it is not listed, so Paint shows only
    // its windowless entry.
    EXPECT_TRUE(tracker->windows().contains(colors.number()));

    // Once it is the main window, the floating window counts.
    desktop.accessibility().setAttribute(colors.element(), ax::main, AttributeValue{true});
    EXPECT_THAT(ids(snapshot()), ElementsAre(windowId(colors)));
}

TEST_F(TrackerTest, AppThatLeavesTheRegularPolicyKeepsItsWindowsButLosesItsWindowlessEntry) {
    auto withWindow = desktop.launch("With window");
    auto window = withWindow.window("Stays");
    auto without = desktop.launch("Without window");
    start();
    withWindow.setPolicy(ActivationPolicy::accessory);
    without.setPolicy(ActivationPolicy::accessory);
    // Both apps became accessory: one app's window is still listed, while the other app's
    // windowless entry is gone.
    EXPECT_THAT(ids(snapshot()), ElementsAre(windowId(window)));
}

TEST_F(TrackerTest, WindowsWithoutAUsableNumberAreNeverTracked) {
    auto app = desktop.launch("Odd");
    auto zero = app.window("Zero");
    zero.numberReadsAsZero();
    auto unreadable = app.window("Unreadable");
    unreadable.failNumberRead();
    app.activate();
    start();
    app.window("Fine");
    desktop.settle();
    // Only Fine is tracked. The window whose number reads as 0 and the one whose read fails are
    // both skipped, and nothing is stored under 0.
    EXPECT_EQ(tracker->windows().size(), 1u);
    EXPECT_FALSE(tracker->windows().contains(zero.number()));
    EXPECT_FALSE(tracker->windows().contains(unreadable.number()));
    EXPECT_FALSE(tracker->windows().contains(0));
}

TEST_F(TrackerTest, OwnWindowsAreStampedWhenUsedAndForgottenWhenClosed) {
    start();
    auto preferences = desktop.own().window("Preferences");
    sim::WindowOptions panelOptions;
    panelOptions.panel = true;
    panelOptions.normalLevel = false;
    // An own panel that is not at the normal level, and that has an empty title, is left out of
    // snapshots.
    auto switcherPanel = desktop.own().window("", panelOptions);

    auto first = snapshot();
    const SwitcherItem* item = find(first, windowId(preferences));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(find(first, windowId(switcherPanel)), nullptr);
    // Saved to show that later use changes the window's stamp but not its order.
    const auto firstOrder = item->order;

    // Becoming key stamps it.
    desktop.launch("Other").window("Other window").focus();
    preferences.focus();
    auto used = snapshot();
    EXPECT_EQ(mostRecent(used), windowId(preferences));
    EXPECT_TRUE(find(used, windowId(preferences))->isActiveApp);
    // Becoming key made the own window the most recent item and marked it as the active app, while
    // its order stayed at firstOrder.
    EXPECT_EQ(find(used, windowId(preferences))->order, firstOrder);

    preferences.close(); // ordered out, not destroyed
    EXPECT_EQ(find(snapshot(), windowId(preferences)), nullptr);
    // Ordering the window out removes it from ownWindows.
    EXPECT_TRUE(tracker->ownWindows().empty());

    preferences.show();
    auto reopened = snapshot();
    ASSERT_NE(find(reopened, windowId(preferences)), nullptr);
    // Shown again, it is tracked anew, with an order above firstOrder.
    EXPECT_GT(find(reopened, windowId(preferences))->order, firstOrder);
}

TEST_F(TrackerTest, PruneDropsWhatTheWorkspaceAndServerNoLongerKnow) {
    auto crashing = desktop.launch("Crashing");
    crashing.window("Doomed");
    auto survivor = desktop.launch("Survivor");
    auto omitted = survivor.window("Omitted");
    auto kept = survivor.window("Kept");
    start();
    ASSERT_EQ(tracker->windows().size(), 3u);

    // Crashing disappears without a termination notice, and Omitted is dropped from the server's
    // list. The snapshot prunes the app along with its window, and it prunes Omitted too.
    crashing.vanish(); // no termination notice
    omitted.omitFromWindowList();
    const auto items = snapshot();
    EXPECT_THAT(ids(items), ElementsAre(windowId(kept)));
    EXPECT_FALSE(tracker->apps().contains(crashing.pid()));
    EXPECT_EQ(tracker->windows().size(), 1u);

    // An ordinary quit, once settled, removes the last app and its windows.
    survivor.quit();
    desktop.settle();
    EXPECT_TRUE(tracker->apps().empty());
    EXPECT_TRUE(tracker->windows().empty());
}

TEST_F(TrackerTest, TitlesOfAnyBytesAndLengthPassThroughUnchanged) {
    auto app = desktop.launch("Bytes");
    start();
    const std::string invalid = "caf\xC3 \xFF\xFE\xC0\x80 end";
    const std::string huge(100 * 1024, 'x');
    // Built with an explicit length of 3, so the NUL and the b after it stay in the string.
    const std::string withNul("a\0b", 3);
    auto w1 = app.window(invalid);
    auto w2 = app.window(huge);
    auto w3 = app.window("short");
    w3.setTitle(withNul);
    // Invalid bytes, a 100 KiB title and an embedded NUL all come back byte for byte.
    const auto items = snapshot();
    EXPECT_EQ(find(items, windowId(w1))->title, invalid);
    EXPECT_EQ(find(items, windowId(w2))->title, huge);
    EXPECT_EQ(find(items, windowId(w3))->title, withNul);
}

TEST_F(TrackerTest, ImpossibleGeometryIsRefusedNotTrusted) {
    auto app = desktop.launch("Geometry");
    start();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto nanWidth = app.window("NaN width").setFrame(Rect{{0, 0}, {nan, 600}});
    auto negative = app.window("Negative").setFrame(Rect{{0, 0}, {-800, -600}});
    auto nanAlpha = app.window("NaN alpha").setAlpha(nan);
    auto hugeLayer = app.window("Huge layer").setLayer(std::numeric_limits<std::int64_t>::min());
    // A layer of 2^32, whose low 32 bits are all zero, is refused as well, so only Fine is listed.
    auto wrapsToZero = app.window("Layer 2^32").setLayer(std::int64_t{1} << 32);
    auto fine = app.window("Fine");
    (void)nanWidth, (void)negative, (void)nanAlpha, (void)hugeLayer, (void)wrapsToZero;
    EXPECT_THAT(ids(snapshot()), ElementsAre(windowId(fine)));
}

TEST_F(TrackerTest, WindowListEntriesWithoutNumbersAreSkippedAndTheFirstOfDuplicatesCounts) {
    auto app = desktop.launch("Listed");
    start();
    auto a = app.window("A");
    auto b = app.window("B");
    // The hook adds three entries: one without a number at the front, a transparent copy of A
    // after A's real entry, and a transparent copy of B inserted at the very front, before B's
    // real entry.
    server.editList = [&](std::vector<WindowListEntry>& list) {
        WindowListEntry unnumbered;
        unnumbered.layer = 0;
        unnumbered.bounds = Rect{{0, 0}, {500, 500}};
        unnumbered.isOnscreen = true;
        WindowListEntry transparentA;
        transparentA.number = a.number();
        transparentA.alpha = 0.0;
        transparentA.bounds = Rect{{0, 0}, {500, 500}};
        WindowListEntry transparentB = transparentA;
        transparentB.number = b.number();
        list.insert(list.begin(), unnumbered);
        list.push_back(transparentA);            // after the real entry of A
        list.insert(list.begin(), transparentB); // before the real entry of B
    };
    // The unnumbered entry is skipped, and only the first entry for each number counts. A
    // therefore keeps its real entry, while B is judged by its transparent copy and left out.
    EXPECT_THAT(ids(snapshot()), ElementsAre(windowId(a)));
}

TEST_F(TrackerTest, AppThatTerminatesDuringASnapshotLeavesAtTheNextOne) {
    auto dying = desktop.launch("Dying");
    dying.window("D1");
    dying.window("D2");
    auto other = desktop.launch("Other");
    auto stays = other.window("Stays");
    start();

    bool killed = false;
    // The hook runs before each Spaces query during the snapshot, and the flag makes it quit Dying
    // only once.
    server.beforeSpacesQuery = [&](WindowNumber) {
        if (!killed) {
            killed = true;
            dying.quit(); // the notice is queued; the process is gone at once
        }
    };
    const auto during = snapshot();
    EXPECT_TRUE(killed);
    // The snapshot in progress still lists the other app's window.
    EXPECT_NE(find(during, windowId(stays)), nullptr);

    server.beforeSpacesQuery = nullptr;
    // With the hook cleared, the next snapshot lists only Stays, and Dying is no longer tracked.
    EXPECT_THAT(ids(snapshot()), ElementsAre(windowId(stays)));
    EXPECT_FALSE(tracker->apps().contains(dying.pid()));
}

TEST_F(TrackerTest, UnreadableWindowServerCountsAsEmpty) {
    auto app = desktop.launch("App");
    start();
    auto there = app.window("There", onSpaces({2}));
    auto here = app.window("Here");
    desktop.settle();

    // Without Space information every window counts as on a shown Space, so one that is off
    // screen there has no reason left to be listed.
    desktop.failSpaceQueries();
    auto items = snapshot();
    // Only Here is listed, and it is marked as on the shown Space.
    EXPECT_THAT(ids(items), ElementsAre(windowId(here)));
    EXPECT_TRUE(items[0].isOnVisibleSpace);
    (void)there;

    // Without a window list there are no windows, only the app; but a failed read is not "every
    // window closed": the tracker keeps them, with their stamps, for when the list reads again.
    desktop.failSpaceQueries(false);
    const std::int64_t hereOrder = find(snapshot(), windowId(here))->order;
    desktop.failWindowList();
    EXPECT_THAT(ids(snapshot()), ElementsAre(appId(app)));
    EXPECT_EQ(tracker->windows().size(), 2u);
    desktop.failWindowList(false);
    const auto again = snapshot();
    ASSERT_NE(find(again, windowId(here)), nullptr);
    // Once the list reads again, Here comes back with its earlier order.
    EXPECT_EQ(find(again, windowId(here))->order, hereOrder);
}

TEST_F(TrackerTest, TrackerGoneBeforeItsCallbacksIsHarmless) {
    auto app = desktop.launch("App");
    app.failSubscriptions(1'000);
    start();
    app.window("W");
    // Destroys the tracker while retries and notifications are still queued. The steps below
    // deliver them, and the test passes as long as none of this fails.
    tracker.reset(); // retries and notifications are still queued
    desktop.advance(10);
    app.activate();
    desktop.own().window("Preferences").focus();
    desktop.switchToSpace(2);
    desktop.advance(10);
    SUCCEED();
}

TEST_F(TrackerTest, SnapshotsBeforeStartListOnlyOwnWindows) {
    desktop.launch("App").window("W");
    auto preferences = desktop.own().window("Preferences");
    // Created but not started, so the snapshot holds only the own window, not App's window.
    tracker = WindowTracker::create(platform(), defaults, logFolder());
    EXPECT_THAT(ids(snapshot()), ElementsAre(windowId(preferences)));
}

} // namespace
} // namespace trevlin::testing
