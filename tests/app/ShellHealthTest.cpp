// The tap health wiring of the application delegate on the simulated desktop: timeouts and
// flapping, user-input disabling, a tap the system refuses, the permission coming and going, and
// what the status item and the published status show meanwhile. Throughout, the system's own
// Command-Tab must be handed back whenever Trevlin's tap is not working.
#include "ShellTestDesktop.h"

#include <gtest/gtest.h>

namespace trevlin::testing {
namespace {

class ShellHealth : public ::testing::Test {
protected:
    void launch(sim::SimOptions options = {}) {
        t = std::make_unique<ShellDesktop>(std::move(options));
        AppDelegate& d = t->create();
        statusNotifications = 0;
        subscription = d.state().changed.connect([this](AppState::Field field) {
            if (field == AppState::Field::status) ++statusNotifications;
        });
        t->launch();
    }
    AppDelegate& d() { return *t->delegate; }
    TapStatus status() { return d().state().status(); }

    std::unique_ptr<ShellDesktop> t;
    Subscription subscription;
    int statusNotifications = 0;
};

TEST_F(ShellHealth, TimeoutsAreReenabledUntilTheTapFlapsThenItIsRecreatedAfterTheBackoff) {
    launch();
    ASSERT_EQ(status(), TapStatus::healthy());
    ASSERT_EQ(t->disabledHotKeys(), "1 2 6");
    const int notificationsAtStart = statusNotifications;

    // Five timeouts within ten seconds: re-enabled each time, Command-Tab stays Trevlin's.
    for (int i = 0; i < 5; ++i) {
        t->desktop.disableTapByTimeout();
        t->desktop.advance(0.5);
        EXPECT_TRUE(d().controller().tap().isEnabled()) << i;
        EXPECT_EQ(status(), TapStatus::healthy()) << i;
        EXPECT_EQ(t->disabledHotKeys(), "1 2 6") << i;
    }
    EXPECT_TRUE(t->logged("Trevlin: keyboard tap disabled by timeout"));
    EXPECT_EQ(d().tapHealth().failures(), 0);
    EXPECT_EQ(statusNotifications, notificationsAtStart);

    // The sixth: the tap goes, one failure counts, and the system gets Command-Tab back.
    t->desktop.disableTapByTimeout();
    t->desktop.settle();
    EXPECT_FALSE(d().controller().tap().exists());
    EXPECT_EQ(status(), TapStatus::recovering(1));
    EXPECT_EQ(statusNotifications, notificationsAtStart + 1);
    EXPECT_EQ(t->disabledHotKeys(), "");
    EXPECT_FALSE(std::filesystem::exists(t->journalPath()));
    EXPECT_TRUE(t->systemTakesCommandTab());
    StatusItem* item = d().statusItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->alert(), MenuBarAlert::tapProblem);
    EXPECT_EQ(item->toolTip(), "Trevlin is reconnecting to the keyboard");
    EXPECT_EQ(item->warningItem().title, "Trevlin is reconnecting to the keyboard\u2026");

    // After the one-second back-off a health tick recreates it and Command-Tab is taken again.
    t->desktop.advance(AppDelegate::healthCheckInterval + 0.1);
    EXPECT_TRUE(d().controller().tap().isEnabled());
    EXPECT_EQ(status(), TapStatus::healthy());
    EXPECT_EQ(t->disabledHotKeys(), "1 2 6");
    EXPECT_EQ(item->alert(), MenuBarAlert::normal);
    EXPECT_EQ(item->toolTip(), std::nullopt);
    EXPECT_TRUE(item->warningItem().isHidden);
    EXPECT_FALSE(t->systemTakesCommandTab());
}

TEST_F(ShellHealth, TimeoutsFarApartNeverFlap) {
    launch();
    for (int i = 0; i < 8; ++i) {
        t->desktop.disableTapByTimeout();
        t->desktop.advance(11);
    }
    EXPECT_EQ(status(), TapStatus::healthy());
    EXPECT_EQ(d().tapHealth().failures(), 0);
    EXPECT_EQ(t->disabledHotKeys(), "1 2 6");
}

TEST_F(ShellHealth, UserInputDisablingIsReenabledWithoutCountingAnything) {
    launch();
    t->desktop.disableTapByUserInput();
    t->desktop.settle();
    EXPECT_TRUE(t->logged("Trevlin: keyboard tap disabled by user input"));
    EXPECT_TRUE(d().controller().tap().isEnabled());
    EXPECT_EQ(status(), TapStatus::healthy());
    EXPECT_TRUE(d().tapHealth().recentTimeouts().empty());
    EXPECT_EQ(t->disabledHotKeys(), "1 2 6");
}

TEST_F(ShellHealth, SecureInputHandsCommandTabToTheSystemUntilItEnds) {
    launch();
    ASSERT_EQ(t->disabledHotKeys(), "1 2 6");
    t->desktop.setSecureInput(true);
    t->desktop.advance(AppDelegate::healthCheckInterval);
    EXPECT_EQ(t->disabledHotKeys(), "");
    EXPECT_TRUE(t->systemTakesCommandTab());
    EXPECT_EQ(status(), TapStatus::healthy()); // the tap itself is fine

    t->desktop.setSecureInput(false);
    t->desktop.advance(AppDelegate::healthCheckInterval);
    EXPECT_EQ(t->disabledHotKeys(), "1 2 6");
    EXPECT_FALSE(t->systemTakesCommandTab());
}

TEST_F(ShellHealth, ASilentlyDisabledTapIsHandedBackThenReenabledByTheNextTick) {
    launch();
    // The window server switches the tap off without a report; the timer notices.
    d().controller().tap().setEnabled(false);
    t->trace.clear();
    t->desktop.advance(AppDelegate::healthCheckInterval);
    // Command-Tab went back to the system before the re-enable, and was taken again once the
    // immediate second look found the tap working.
    EXPECT_EQ(t->trace, (Trace{"hotkey 1 on", "hotkey 2 on", "hotkey 6 on", "hotkey 1 off",
                               "hotkey 2 off", "hotkey 6 off"}));
    EXPECT_TRUE(d().controller().tap().isEnabled());
    EXPECT_EQ(status(), TapStatus::healthy());
    EXPECT_EQ(t->disabledHotKeys(), "1 2 6");
}

TEST_F(ShellHealth, ARefusedTapIsRetriedWithBackoffAndFailsVisiblyWhileCommandTabStaysTheSystems) {
    sim::SimOptions options;
    t = std::make_unique<ShellDesktop>(options);
    t->desktop.refuseEventTap();
    t->launch();
    EXPECT_TRUE(t->logged("Trevlin: could not create the keyboard tap"));
    // The immediate re-check after the attempt counts it as failed.
    EXPECT_EQ(status(), TapStatus::recovering(1));
    EXPECT_EQ(t->disabledHotKeys(), "");
    EXPECT_TRUE(t->trace.end() == std::find(t->trace.begin(), t->trace.end(), "hotkey 1 off"));

    // Attempts at +1 s and +2 s after the previous ones, seen on 2-second ticks.
    t->desktop.advance(2.0);
    EXPECT_EQ(status(), TapStatus::recovering(2));
    t->desktop.advance(4.0);
    EXPECT_EQ(status(), TapStatus::failed());
    EXPECT_EQ(t->delegate->statusItem()->toolTip(), "Trevlin can't intercept keys");
    EXPECT_TRUE(t->systemTakesCommandTab());

    // Once the system lets the tap be created, the next attempt succeeds.
    t->desktop.refuseEventTap(false);
    t->desktop.advance(32.0);
    EXPECT_EQ(status(), TapStatus::healthy());
    EXPECT_EQ(t->delegate->tapHealth().failures(), 0);
    EXPECT_EQ(t->disabledHotKeys(), "1 2 6");
}

TEST_F(ShellHealth, WithoutPermissionItStaysPassiveUntilGrantedAndStopsWhenWithdrawn) {
    sim::SimOptions options;
    options.trusted = false;
    launch(options);
    EXPECT_EQ(status(), TapStatus::needsPermission());
    EXPECT_FALSE(d().trackerStarted());
    EXPECT_FALSE(d().controller().tap().exists());
    EXPECT_EQ(t->disabledHotKeys(), "");
    t->desktop.advance(6);
    EXPECT_EQ(std::count(t->trace.begin(), t->trace.end(), "tap created"), 0);

    t->desktop.setTrusted(true);
    t->desktop.advance(AppDelegate::healthCheckInterval);
    EXPECT_TRUE(d().trackerStarted());
    EXPECT_EQ(status(), TapStatus::healthy());
    EXPECT_EQ(t->disabledHotKeys(), "1 2 6");

    // Withdrawn while running: the tap goes and the keys come back.
    t->desktop.setTrusted(false);
    t->desktop.advance(AppDelegate::healthCheckInterval);
    EXPECT_EQ(status(), TapStatus::needsPermission());
    EXPECT_FALSE(d().controller().tap().exists());
    EXPECT_EQ(t->disabledHotKeys(), "");
    EXPECT_FALSE(std::filesystem::exists(t->journalPath()));
    EXPECT_EQ(d().statusItem()->toolTip(), "Trevlin needs the Accessibility permission");
}

TEST_F(ShellHealth, APublishedStatusIsAssignedOnlyWhenItChanges) {
    launch();
    const int afterLaunch = statusNotifications;
    EXPECT_EQ(afterLaunch, 1); // recovering(0) at first, healthy after the tap came up
    t->desktop.advance(10);
    EXPECT_EQ(statusNotifications, afterLaunch);
}

} // namespace
} // namespace trevlin::testing
