// Window activation and the panel's window actions, carried out on the simulated desktop.
#include "TrackerFixture.h"
#include "platform/sim/EventRecordDecoder.h"
#include "tracking/WindowFocus.h"

#include <gmock/gmock.h>

namespace trevlin::testing {
namespace {

// Looks an item up by id with a linear scan. When none matches, it records a non-fatal failure and
// returns an item built from empty fields, so the test goes on and fails at its later expectations
// instead of stopping here.
SwitcherItem itemOf(const std::vector<SwitcherItem>& items, const std::string& id) {
    for (const SwitcherItem& item : items)
        if (item.id() == id) return item;
    ADD_FAILURE() << "no item " << id;
    return SwitcherItem(SwitcherItem::Fields{});
}

// Builds an item that carries only a window number and a pid, for actions on entries the tracker
// has never seen. Passing std::nullopt gives a windowless item.
SwitcherItem strayItem(std::optional<WindowNumber> window, Pid pid) {
    SwitcherItem::Fields fields;
    fields.windowID = window;
    fields.pid = pid;
    return SwitcherItem(fields);
}

TEST(WindowFocusTest, EventRecordLayout) {
    const EventRecord record = WindowFocus::eventRecord(0x12345678, 2);
    // Starts from an all-zero record, so any stray byte that eventRecord writes makes the
    // whole-record comparison below fail.
    EventRecord expected{};
    expected[0x04] = 0xF8;
    expected[0x08] = 0x02;
    for (int i = 0x20; i < 0x30; ++i)
        expected[static_cast<std::size_t>(i)] = 0xFF;
    expected[0x3A] = 0x10;
    // The window number 0x12345678 sits at offsets 0x3C to 0x3F, low byte first.
    expected[0x3C] = 0x78;
    expected[0x3D] = 0x56;
    expected[0x3E] = 0x34;
    expected[0x3F] = 0x12;
    EXPECT_EQ(record, expected);
}

TEST_F(TrackerTest, ActivatingAMinimizedWindowRestoresFocusesAndRaisesIt) {
    auto mail = desktop.launch("Mail");
    auto inbox = mail.window("Inbox");
    mail.window("Draft");
    // The other app is made frontmost before start, so activation has to switch apps and the test
    // can see Mail come forward.
    auto other = desktop.launch("Other");
    other.window("Front");
    other.activate();
    start();
    // Minimized after start, so the tracker learns of it through its notification and the snapshot
    // item carries isMinimized.
    inbox.minimize();
    const SwitcherItem item = itemOf(snapshot(), windowId(inbox));
    ASSERT_TRUE(item.isMinimized);

    // Counting the records posted so far lets the checks below look only at the ones this
    // activation adds.
    const auto recordsBefore = desktop.postedEventRecords().size();
    tracker->activate(item);
    // Stamped at once, before any notification arrives.
    EXPECT_EQ(tracker->windows().at(inbox.number()).lastUsed, tracker->clock());
    desktop.settle();

    EXPECT_FALSE(inbox.isMinimized());
    EXPECT_TRUE(mail.isFrontmost());
    EXPECT_TRUE(inbox.isKey());
    // The restored window must also be first in Mail's own window order, ahead of Draft.
    EXPECT_EQ(mail.windows().front(), inbox);
    const auto& records = desktop.postedEventRecords();
    // Activation posts exactly two records, both addressed to Mail's process. Decoded, the first
    // carries 1 and the second 2, and each names the inbox window.
    ASSERT_EQ(records.size(), recordsBefore + 2);
    EXPECT_EQ(records[recordsBefore].first, mail.pid());
    EXPECT_EQ(sim::decodeKeyFocusRecord(records[recordsBefore].second),
              (sim::KeyFocusRecord{1, inbox.number()}));
    EXPECT_EQ(sim::decodeKeyFocusRecord(records[recordsBefore + 1].second),
              (sim::KeyFocusRecord{2, inbox.number()}));

    EXPECT_EQ(mostRecent(snapshot()), windowId(inbox));
}

TEST_F(TrackerTest, ActivatingAWindowOnAnotherSpaceShowsThatSpace) {
    auto mail = desktop.launch("Mail");
    auto away = mail.window("Away");
    auto here = mail.window("Here");
    auto other = desktop.launch("Other");
    other.window("Front");
    other.activate();
    start();
    // Moving the window to Space 2 while Space 1 is shown takes it off screen; the assertions
    // confirm this before the activation.
    away.moveToSpaces({2});
    desktop.settle();
    ASSERT_EQ(desktop.currentSpace(), 1u);
    ASSERT_FALSE(away.isOnscreen());

    tracker->activate(itemOf(snapshot(), windowId(away)));
    desktop.settle();
    EXPECT_EQ(desktop.currentSpace(), 2u);
    EXPECT_TRUE(away.isOnscreen());
    EXPECT_TRUE(away.isKey());
    EXPECT_TRUE(mail.isFrontmost());
    EXPECT_FALSE(here.isOnscreen()); // left behind on Space 1

    // And back; a window on every Space moves no Space.
    tracker->activate(itemOf(snapshot(), windowId(here)));
    desktop.settle();
    EXPECT_EQ(desktop.currentSpace(), 1u);
    EXPECT_TRUE(here.isKey());
    // Switching to Space 3 first means that any Space change caused by the activation would show
    // up below as something other than 3.
    desktop.switchToSpace(3);
    here.moveToSpaces({});
    tracker->activate(itemOf(snapshot(), windowId(here)));
    desktop.settle();
    EXPECT_EQ(desktop.currentSpace(), 3u);
    EXPECT_TRUE(here.isKey());
}

TEST_F(TrackerTest, ActivatingAWindowOfAHiddenAppShowsTheApp) {
    auto hidden = desktop.launch("Hidden");
    auto window = hidden.window("Behind");
    desktop.launch("Other").window("Front").focus();
    start();
    // Hidden after start, so the snapshot item carries isAppHidden; activation must both unhide
    // the app and make the window key.
    hidden.hide();
    const SwitcherItem item = itemOf(snapshot(), windowId(window));
    ASSERT_TRUE(item.isAppHidden);

    tracker->activate(item);
    desktop.settle();
    EXPECT_FALSE(hidden.isHidden());
    EXPECT_TRUE(window.isKey());
}

TEST_F(TrackerTest, ActivatingAWindowlessEntryBringsTheAppForwardAndAsksForAWindow) {
    auto idle = desktop.launch("Idle");
    sim::AppOptions bareOptions;
    bareOptions.bare = true;
    auto tool = desktop.launch("tool", bareOptions);
    desktop.launch("Other").window("Front").focus();
    start();
    // One snapshot serves both activations, so the tool's item comes from before the Idle
    // activation.
    const auto items = snapshot();

    tracker->activate(itemOf(items, appId(idle)));
    // For a windowless entry it is the app, not a window, that is stamped with the current clock,
    // before anything settles.
    EXPECT_EQ(tracker->apps().at(idle.pid())->lastUsed, tracker->clock());
    desktop.settle();
    EXPECT_TRUE(idle.isFrontmost());
    EXPECT_EQ(idle.reopenRequests(), 1);

    // Without a bundle location there is nothing to reopen; the app still comes forward.
    tracker->activate(itemOf(items, appId(tool)));
    desktop.settle();
    EXPECT_TRUE(tool.isFrontmost());
    EXPECT_EQ(tool.reopenRequests(), 0);
}

TEST_F(TrackerTest, ActivatingAWindowClosedSinceTheSnapshotBringsItsAppForward) {
    auto app = desktop.launch("App");
    auto remaining = app.window("Remaining");
    auto closing = app.window("Closing");
    desktop.launch("Other").window("Front").focus();
    start();
    // The item is taken while Closing still exists. The window is then closed and its closing
    // delivered, so the item names a window the tracker no longer has.
    const SwitcherItem item = itemOf(snapshot(), windowId(closing));
    closing.close();
    desktop.settle();
    // Recorded so the check after activation can show that the fallback stamps only the app and
    // leaves this window's stamp as it was.
    const auto windowStamp = tracker->windows().at(remaining.number()).lastUsed;

    tracker->activate(item);
    EXPECT_EQ(tracker->apps().at(app.pid())->lastUsed, tracker->clock());
    EXPECT_EQ(tracker->windows().at(remaining.number()).lastUsed, windowStamp);
    desktop.settle();
    EXPECT_TRUE(app.isFrontmost());
    EXPECT_TRUE(remaining.isKey());
    EXPECT_EQ(app.reopenRequests(), 0); // a window item, not a windowless entry
}

TEST_F(TrackerTest, ActivatingAnUntrackedAppDoesNothing) {
    auto front = desktop.launch("Front");
    front.window("W").focus();
    start();
    // Window 999 and pid 31337 belong to nothing launched, so each of the five actions below finds
    // no app and acts on nothing.
    const SwitcherItem stranger = strayItem(999, 31337);
    const auto clock = tracker->clock();
    tracker->activate(stranger);
    tracker->close(stranger);
    tracker->toggleMinimized(stranger);
    tracker->toggleHidden(stranger);
    tracker->quit(stranger);
    desktop.settle();
    // The clock has not moved, so none of the actions stamped anything, and the frontmost app is
    // unchanged.
    EXPECT_EQ(tracker->clock(), clock);
    EXPECT_TRUE(front.isFrontmost());
}

TEST_F(TrackerTest, CloseMinimizeHideAndQuitActOnOtherAppsWindows) {
    auto app = desktop.launch("App");
    auto window = app.window("Window");
    auto buttonless = app.window("No close button");
    buttonless.removeCloseButton();
    auto idle = desktop.launch("Idle");
    desktop.launch("Front").window("Front").focus();
    start();
    auto items = snapshot();

    // M: asks the app; the tracked state follows its notification.
    tracker->toggleMinimized(itemOf(items, windowId(window)));
    EXPECT_TRUE(window.isMinimized());
    EXPECT_FALSE(tracker->windows().at(window.number()).isMinimized);
    desktop.settle();
    EXPECT_TRUE(tracker->windows().at(window.number()).isMinimized);
    // A fresh snapshot is taken for the restore, so the item's isMinimized matches the window's
    // current state.
    tracker->toggleMinimized(itemOf(snapshot(), windowId(window)));
    EXPECT_FALSE(window.isMinimized());

    // H: hides and shows, windowless entries included.
    tracker->toggleHidden(itemOf(items, windowId(window)));
    EXPECT_TRUE(app.isHidden());
    tracker->toggleHidden(itemOf(items, windowId(window)));
    EXPECT_FALSE(app.isHidden());
    tracker->toggleHidden(itemOf(items, appId(idle)));
    EXPECT_TRUE(idle.isHidden());

    // M does nothing to an app without windows.
    desktop.settle();
    const auto clock = tracker->clock();
    tracker->toggleMinimized(itemOf(items, appId(idle)));
    desktop.settle();
    EXPECT_EQ(tracker->clock(), clock);
    EXPECT_TRUE(idle.isRunning());

    // W: presses the close button; without one the window stays; windowless does nothing.
    tracker->close(itemOf(items, windowId(buttonless)));
    tracker->close(itemOf(items, appId(idle)));
    EXPECT_TRUE(buttonless.exists());
    EXPECT_TRUE(idle.isRunning());
    tracker->close(itemOf(items, windowId(window)));
    EXPECT_FALSE(window.exists());

    // Q: the ordinary request; the app leaves when its termination is announced.
    tracker->quit(itemOf(items, appId(idle)));
    EXPECT_FALSE(idle.isRunning());
    EXPECT_TRUE(tracker->apps().contains(idle.pid()));
    desktop.settle();
    EXPECT_FALSE(tracker->apps().contains(idle.pid()));

    // With quitting refused, a quit sent through one of App's window items reaches App, which
    // keeps running and stays tracked.
    app.refuseQuit();
    tracker->quit(itemOf(items, windowId(buttonless)));
    desktop.settle();
    EXPECT_TRUE(app.isRunning());
    EXPECT_TRUE(tracker->apps().contains(app.pid()));
}

TEST_F(TrackerTest, OwnWindowsCloseButCannotBeMinimizedHiddenOrQuit) {
    start();
    auto preferences = desktop.own().window("Preferences");
    const SwitcherItem item = itemOf(snapshot(), windowId(preferences));

    // Quit, hide and minimize on an own window are ignored: the own app stays shown and running,
    // and the window stays ordered in.
    tracker->quit(item);
    tracker->toggleHidden(item);
    tracker->toggleMinimized(item);
    desktop.settle();
    EXPECT_FALSE(desktop.own().isHidden());
    EXPECT_FALSE(preferences.isMinimized());
    EXPECT_TRUE(desktop.own().isRunning());
    EXPECT_TRUE(preferences.isOrderedIn());

    // Closing an own window orders it out at once, with no settle needed.
    tracker->close(item);
    EXPECT_FALSE(preferences.isOrderedIn());
    EXPECT_TRUE(preferences.exists()); // own windows are hidden, not destroyed
}

TEST_F(TrackerTest, ActivatingAnOwnWindowRestoresItAndMakesItKey) {
    auto other = desktop.launch("Other");
    other.window("Front");
    other.activate();
    start();
    auto preferences = desktop.own().window("Preferences");
    preferences.minimize();
    const SwitcherItem item = itemOf(snapshot(), windowId(preferences));
    ASSERT_TRUE(item.isMinimized);

    tracker->activate(item);
    // An own window is stamped in ownWindows, not in windows.
    EXPECT_EQ(tracker->ownWindows().at(preferences.number()).lastUsed, tracker->clock());
    desktop.settle();
    EXPECT_FALSE(preferences.isMinimized());
    EXPECT_TRUE(desktop.own().isFrontmost());
    EXPECT_TRUE(preferences.isKey());
    EXPECT_EQ(mostRecent(snapshot()), windowId(preferences));

    // A windowless own item and an own window that no longer exists do nothing.
    const auto clock = tracker->clock();
    tracker->activate(strayItem(std::nullopt, desktop.own().pid()));
    tracker->activate(strayItem(999'999, desktop.own().pid()));
    EXPECT_EQ(tracker->clock(), clock);
}

} // namespace
} // namespace trevlin::testing
