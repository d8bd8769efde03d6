// Timelines of the tap health monitor, driven the way the application drives it: a check every
// tick, the returned actions carried out on a simulated tap, and one immediate re-check when the
// actions touched the tap.
#include "trevlin/TapHealthMonitor.h"

#include "trevlin/MenuBarAlert.h"
#include "trevlin/TapStatusTexts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trevlin {

// Lets gtest print statuses and actions as readable text in failure messages.
void PrintTo(const TapStatus& status, std::ostream* os) {
    *os << describe(status);
}
void PrintTo(TapAction action, std::ostream* os) {
    *os << tapActionName(action);
}

namespace {

using A = TapAction;
// Shared expected statuses. Recovering carries an attempt number, so it is built for each use.
const TapStatus healthy = TapStatus::healthy();
const TapStatus needsPermission = TapStatus::needsPermission();
const TapStatus failed = TapStatus::failed();
TapStatus recovering(int attempt) {
    return TapStatus::recovering(attempt);
}

// The application side: a tap that can be refused, can refuse to re-enable, and the permission.
struct Harness {
    TapHealthMonitor monitor;
    // Stands in for the permission in the snapshot. Clearing it makes evaluate see no permission.
    bool trusted = true;
    bool tapExists = false;
    bool tapEnabled = false;
    bool createWorks = true;
    // When false, reenableTap leaves the tap disabled, which models a re-enable that does not
    // take.
    bool reenableWorks = true;
    // Records the time of every createTap, whether or not it succeeded, so the back-off spacing
    // can be checked against it.
    std::vector<double> createTimes;

    // The fields are permission, existence and enabled. Enabled is masked by existence, so a
    // destroyed tap never reads as enabled.
    TapSnapshot snapshot() const { return {trusted, tapExists, tapExists && tapEnabled}; }

    // Carries out only the actions that act on the tap. Hotkey and warning actions fall to the
    // default branch and matter only in the returned lists. The return value is changesTap's
    // verdict, which decides whether check runs a second pass.
    bool apply(const TapActions& actions, double now) {
        for (const TapAction action : actions) {
            switch (action) {
            case A::createTap:
                createTimes.push_back(now);
                // A failed creation leaves no tap, and the monitor learns of this only at its next
                // evaluation.
                if (createWorks) tapExists = tapEnabled = true;
                break;
            case A::reenableTap:
                // Re-enabling does nothing to a tap that does not exist.
                if (tapExists && reenableWorks) tapEnabled = true;
                break;
            case A::destroyTap:
                tapExists = tapEnabled = false;
                break;
            default:
                break;
            }
        }
        return changesTap(actions);
    }

    // One health check: the first evaluation and, when it touched the tap, the immediate second.
    std::vector<TapActions> check(double now) {
        std::vector<TapActions> passes{monitor.evaluate(now, snapshot())};
        // The second pass runs at the same timestamp and sees the tap as the first pass's actions
        // left it. Its own actions are applied, but they never trigger a third pass.
        if (apply(passes.back(), now)) {
            passes.push_back(monitor.evaluate(now, snapshot()));
            apply(passes.back(), now);
        }
        return passes;
    }

    TapActions timeout(double now) {
        // Timeouts go to the monitor directly rather than through a snapshot, and their actions
        // are still applied to the simulated tap.
        TapActions actions = monitor.tapDisabledByTimeout(now);
        apply(actions, now);
        return actions;
    }

    // A healthy tap: the launch check creates it and the re-check claims the hotkeys.
    void launchHealthy(double now) {
        check(now);
        // ASSERT_EQ returns only from this helper, so the calling test goes on after a failure
        // here, though the failure is still recorded.
        ASSERT_EQ(monitor.status(), healthy);
    }
};

TEST(TapHealthMonitor, BackoffDoublesFromOneSecondUpToThirty) {
    // Trace: the wait is 2^(failures-1) seconds, so 5 failures give 16. Six failures would give 32
    // but are capped at 30, and zero or negative counts give no wait.
    const std::vector<std::pair<int, double>> table = {{-5, 0}, {0, 0},   {1, 1},   {2, 2},
                                                       {3, 4},  {4, 8},   {5, 16},  {6, 30},
                                                       {7, 30}, {31, 30}, {32, 30}, {1000000, 30}};
    for (const auto& [failures, seconds] : table)
        EXPECT_EQ(TapHealthMonitor::backoff(failures), seconds) << "after " << failures;
}

TEST(TapHealthMonitor, LaunchWithWorkingTapReleasesThenClaims) {
    Harness h;
    const auto passes = h.check(0);
    ASSERT_EQ(passes.size(), 2u);
    // At launch the hotkeys are released and the warning shown before any tap exists. The re-check
    // claims the hotkeys back and clears the warning only once the snapshot shows a working tap.
    EXPECT_EQ(passes[0], (TapActions{A::releaseSystemHotKeys, A::showWarning, A::createTap}));
    EXPECT_EQ(passes[1], (TapActions{A::claimSystemHotKeys, A::clearWarning}));
    EXPECT_EQ(h.monitor.status(), healthy);
    // A healthy tap looked at again asks for nothing.
    EXPECT_EQ(h.check(2), std::vector<TapActions>{TapActions{}});
}

TEST(TapHealthMonitor, CreationFailingFromLaunchBacksOffAndFails) {
    Harness h;
    h.createWorks = false;

    auto passes = h.check(0);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0], (TapActions{A::releaseSystemHotKeys, A::showWarning, A::createTap}));
    // The second pass sees that creation failed. It warns again because the status moved to
    // recovering(1), and it does not retry because the back-off has not run out.
    EXPECT_EQ(passes[1], (TapActions{A::releaseSystemHotKeys, A::showWarning}));
    EXPECT_EQ(h.monitor.status(), recovering(1));
    // One failure gives one second of back-off, counted from the attempt at 0.
    EXPECT_EQ(h.monitor.nextAttempt(), 1.0);

    // Waiting out the back-off: only the hotkeys, and the failure is not counted again.
    EXPECT_EQ(h.check(0.5), std::vector<TapActions>{TapActions{A::releaseSystemHotKeys}});
    EXPECT_EQ(h.monitor.failures(), 1);

    passes = h.check(1.0);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0], (TapActions{A::releaseSystemHotKeys, A::createTap}));
    // recovering(1) -> recovering(2) is a change and warns again.
    EXPECT_EQ(passes[1], (TapActions{A::releaseSystemHotKeys, A::showWarning}));
    EXPECT_EQ(h.monitor.status(), recovering(2));

    // At 3 s, two seconds after the attempt at 1, the third failed creation turns the status to
    // failed instead of recovering(3).
    passes = h.check(3.0);
    EXPECT_EQ(passes.back(), (TapActions{A::releaseSystemHotKeys, A::showWarning}));
    EXPECT_EQ(h.monitor.status(), failed);

    passes = h.check(7.0);
    EXPECT_EQ(passes.back(), TapActions{A::releaseSystemHotKeys}); // still failed: no new warning
    EXPECT_EQ(h.monitor.status(), failed);

    // Keep checking every half second: each attempt comes at the previous one plus the back-off.
    for (double now = 7.5; now <= 130; now += 0.5)
        h.check(now);
    // Trace: each gap is the back-off for the failures so far, 1, 2, 4, 8, 16 and then a capped
    // 30, giving 0, 1, 3, 7, 15, 31, 61, 91 and 121. The next attempt would fall at 151, past the
    // loop's end at 130.
    EXPECT_EQ(h.createTimes, (std::vector<double>{0, 1, 3, 7, 15, 31, 61, 91, 121}));
    EXPECT_EQ(h.monitor.status(), failed);
    // Nine attempts give nine failures. The count keeps growing while the back-off stays at 30.
    EXPECT_EQ(h.monitor.failures(), 9);

    // The permission is fixed: the next attempt works and everything resets.
    h.createWorks = true;
    // 151 is 121 plus 30, the first moment the next attempt is allowed.
    passes = h.check(151);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[1], (TapActions{A::claimSystemHotKeys, A::clearWarning}));
    EXPECT_EQ(h.monitor.status(), healthy);
    EXPECT_EQ(h.monitor.failures(), 0);
    // Success clears the schedule entirely instead of leaving a past time in it.
    EXPECT_EQ(h.monitor.nextAttempt(), std::nullopt);
}

TEST(TapHealthMonitor, BackoffCountsFromTheFailedAttemptOnTheTwoSecondTimer) {
    Harness h;
    h.createWorks = false;
    for (double now = 0; now <= 100; now += 2.0)
        h.check(now);
    // Gaps of at least 1, 2, 4, 8, 16, 30, 30 s, each rounded up to the next timer tick.
    EXPECT_EQ(h.createTimes, (std::vector<double>{0, 2, 4, 8, 16, 32, 62, 92}));
}

TEST(TapHealthMonitor, SixthTimeoutWithinTenSecondsIsAFlap) {
    Harness h;
    h.launchHealthy(0);
    // Five timeouts close together are each answered with a plain re-enable and leave the status
    // healthy with no failure counted.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(h.timeout(i), TapActions{A::reenableTap}) << "timeout " << i;
        EXPECT_EQ(h.monitor.failures(), 0);
        EXPECT_EQ(h.monitor.status(), healthy);
    }
    // The sixth timeout within ten seconds counts as a flap. The tap is destroyed rather than
    // re-enabled, one failure is counted and the list of recent timeouts is emptied.
    EXPECT_EQ(h.timeout(6), (TapActions{A::destroyTap, A::releaseSystemHotKeys, A::showWarning}));
    EXPECT_EQ(h.monitor.status(), recovering(1));
    EXPECT_EQ(h.monitor.failures(), 1);
    EXPECT_TRUE(h.monitor.recentTimeouts().empty());
    // The flap counts as an attempt at 6 s, so the back-off runs from there.
    EXPECT_EQ(h.monitor.lastAttempt(), 6.0);

    // Recreation waits out one second from the flap, and is not counted as a second failure.
    EXPECT_EQ(h.check(6.5), std::vector<TapActions>{TapActions{A::releaseSystemHotKeys}});
    // By 7.0 one second has passed since the flap, so creation goes ahead on the first pass.
    const auto passes = h.check(7.0);
    EXPECT_EQ(passes[0], (TapActions{A::releaseSystemHotKeys, A::createTap}));
    EXPECT_EQ(passes[1], (TapActions{A::claimSystemHotKeys, A::clearWarning}));
    EXPECT_EQ(h.monitor.failures(), 0);
}

TEST(TapHealthMonitor, OnlyTimeoutsYoungerThanTenSecondsCount) {
    struct Case {
        const char* name;
        std::vector<double> times;
        bool lastFlaps;
    };
    // Trace of the boundary cases: a timeout still counts only while now minus its time is under
    // 10. At 10.0 the timeout at 0 has aged out and five remain, while at 9.999 six remain. In the
    // last case the first five are 20 or more seconds old by the second burst, which reaches only
    // five.
    const std::vector<Case> cases = {
        {"eleven seconds apart", {0, 11, 22, 33, 44, 55, 66, 77}, false},
        {"oldest exactly 10.0 s old", {0, 2, 4, 6, 8, 10.0}, false},
        {"oldest just under 10 s old", {0, 2, 4, 6, 8, 9.999}, true},
        {"six at once", {5, 5, 5, 5, 5, 5}, true},
        {"five, then a pause, then five", {0, 1, 2, 3, 4, 20, 21, 22, 23, 24}, false},
    };
    for (const Case& c : cases) {
        Harness h;
        h.launchHealthy(0);
        TapActions last;
        for (const double t : c.times)
            last = h.timeout(t);
        // Only the final timeout's actions are checked. A flap starts with destroyTap, while a
        // plain timeout returns reenableTap, as in the test above.
        EXPECT_EQ(last.front() == A::destroyTap, c.lastFlaps) << c.name;
        EXPECT_EQ(h.monitor.failures(), c.lastFlaps ? 1 : 0) << c.name;
    }
}

TEST(TapHealthMonitor, TimeoutWhileNotHealthyReleasesFirst) {
    Harness h;
    h.createWorks = false;
    h.check(0);
    ASSERT_EQ(h.monitor.status(), recovering(1));
    // When the status is not healthy, a timeout first keeps the hotkeys released and then
    // re-enables, and the status stays the same.
    EXPECT_EQ(h.monitor.tapDisabledByTimeout(0.2),
              (TapActions{A::releaseSystemHotKeys, A::reenableTap}));
    EXPECT_EQ(h.monitor.status(), recovering(1));
}

TEST(TapHealthMonitor, ReenableThatDoesNotTakeRecreatesTheTap) {
    Harness h;
    h.launchHealthy(0);
    h.tapEnabled = false; // switched off by the window server
    h.reenableWorks = false;

    auto passes = h.check(2);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0], (TapActions{A::releaseSystemHotKeys, A::showWarning, A::reenableTap}));
    // The first pass tries a re-enable. The re-check sees that it did not take and falls back to
    // destroying and recreating the tap in the same pass. recovering(0) means no failure has been
    // counted yet.
    EXPECT_EQ(passes[1], (TapActions{A::destroyTap, A::releaseSystemHotKeys, A::createTap}));
    EXPECT_EQ(h.monitor.status(), recovering(0));
    // A creation is now marked pending and the re-enable is no longer marked as tried, so the next
    // check judges the creation.
    EXPECT_TRUE(h.monitor.awaitingCreate());
    EXPECT_FALSE(h.monitor.reenableTried());

    passes = h.check(4);
    // The creation at 2 succeeded, so the check at 4 only claims the hotkeys and clears the
    // warning.
    EXPECT_EQ(passes[0], (TapActions{A::claimSystemHotKeys, A::clearWarning}));
}

TEST(TapHealthMonitor, BackoffRunsFromTheAttemptNotFromWhenItsFailureWasSeen) {
    Harness h;
    h.launchHealthy(0);
    h.tapEnabled = false;
    h.reenableWorks = false;
    h.createWorks = false;
    // The recreation at 2 s is the re-check's own action, so its failure shows only at 4 s;
    // one second of back-off from 2 s has passed by then and the next attempt goes at once.
    h.check(2);
    const auto passes = h.check(4);
    EXPECT_EQ(passes[0], (TapActions{A::releaseSystemHotKeys, A::showWarning, A::createTap}));
    // Trace: the failed creation at 2 starts one second of back-off from 2. That has run out by 4,
    // so the next attempt goes at 4 instead of waiting until 5.
    EXPECT_EQ(h.createTimes, (std::vector<double>{0, 2, 4}));
}

TEST(TapHealthMonitor, ReenableThatTakesNeedsNoRecreation) {
    Harness h;
    h.launchHealthy(0);
    h.tapEnabled = false;
    const auto passes = h.check(2);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0], (TapActions{A::releaseSystemHotKeys, A::showWarning, A::reenableTap}));
    EXPECT_EQ(passes[1], (TapActions{A::claimSystemHotKeys, A::clearWarning}));
    // A re-enable that takes leaves no re-enable marked as tried.
    EXPECT_FALSE(h.monitor.reenableTried());
}

TEST(TapHealthMonitor, PermissionWithdrawnAndGrantedAgain) {
    Harness h;
    h.launchHealthy(0);
    // These two timeouts leave entries in recentTimeouts, which the loss of permission must clear.
    h.timeout(1);
    h.timeout(1.5);
    h.tapEnabled = false;
    h.reenableWorks = false;
    h.check(2); // re-enable tried, then recreated: a creation is pending
    ASSERT_TRUE(h.monitor.awaitingCreate());

    h.trusted = false;
    auto passes = h.check(4);
    // Losing permission destroys the existing tap and, in the same step, resets the failures, the
    // pending creation, the re-enable flag, the schedule and the recent timeouts.
    EXPECT_EQ(passes[0], (TapActions{A::destroyTap, A::releaseSystemHotKeys, A::showWarning}));
    EXPECT_EQ(h.monitor.status(), needsPermission);
    EXPECT_FALSE(h.tapExists);
    EXPECT_EQ(h.monitor.failures(), 0);
    EXPECT_FALSE(h.monitor.awaitingCreate());
    EXPECT_FALSE(h.monitor.reenableTried());
    EXPECT_EQ(h.monitor.nextAttempt(), std::nullopt);
    EXPECT_TRUE(h.monitor.recentTimeouts().empty());

    // Without a tap there is nothing to destroy; the app stays passive.
    EXPECT_EQ(h.check(6), std::vector<TapActions>{TapActions{A::releaseSystemHotKeys}});
    // The two creations are the one at launch and the recreation at 2; none happens while the
    // permission is missing.
    EXPECT_EQ(h.createTimes.size(), 2u); // no creation without the permission

    h.trusted = true;
    h.reenableWorks = true;
    passes = h.check(8);
    ASSERT_EQ(passes.size(), 2u);
    // Once the permission is granted again, the tap is created at once with no back-off wait.
    EXPECT_EQ(passes[0], (TapActions{A::releaseSystemHotKeys, A::showWarning, A::createTap}));
    EXPECT_EQ(passes[1], (TapActions{A::claimSystemHotKeys, A::clearWarning}));
}

TEST(TapHealthMonitor, PermissionGrantedWhileFailedResetsFailures) {
    Harness h;
    h.createWorks = false;
    for (double now = 0; now <= 8; now += 0.5)
        h.check(now);
    ASSERT_EQ(h.monitor.status(), failed);
    // The tap comes up outside the monitor's own attempts (e.g. the user re-added the app).
    h.tapExists = h.tapEnabled = true;
    // Called without check, so only this single evaluation's actions are compared.
    EXPECT_EQ(h.monitor.evaluate(9, h.snapshot()),
              (TapActions{A::claimSystemHotKeys, A::clearWarning}));
    EXPECT_EQ(h.monitor.failures(), 0);
}

TEST(TapHealthMonitor, LaunchWithoutPermissionStaysPassive) {
    Harness h;
    h.trusted = false;
    // Without the permission no tap is created and the hotkeys are never claimed. The warning is
    // shown once, and later checks only release the hotkeys.
    EXPECT_EQ(h.check(0),
              std::vector<TapActions>{(TapActions{A::releaseSystemHotKeys, A::showWarning})});
    EXPECT_EQ(h.monitor.status(), needsPermission);
    EXPECT_EQ(h.check(2), std::vector<TapActions>{TapActions{A::releaseSystemHotKeys}});
    EXPECT_TRUE(h.createTimes.empty());
}

TEST(TapStatusPresentation, AlertAndTextsPerStatus) {
    struct Case {
        TapStatus status;
        MenuBarAlert alert;
        const char* shortMessage;
        const char* explanationStart;
    };
    // Every status other than healthy maps to the same tapProblem alert, and only the texts
    // differ. Explanations are compared by prefix only, so the recovering(2) case checks just that
    // the attempt number leaves the opening unchanged.
    const std::vector<Case> cases = {
        {healthy, MenuBarAlert::normal, nullptr, nullptr},
        {recovering(0), MenuBarAlert::tapProblem, "Trevlin is reconnecting to the keyboard",
         "Trevlin lost its connection to the keyboard and is reconnecting. Until then, macOS "
         "handles \u2318Tab as usual."},
        {recovering(2), MenuBarAlert::tapProblem, "Trevlin is reconnecting to the keyboard",
         "Trevlin lost its connection"},
        {needsPermission, MenuBarAlert::tapProblem, "Trevlin needs the Accessibility permission",
         "Trevlin needs the Accessibility permission to see windows and respond to shortcuts. "
         "Until then, macOS handles \u2318Tab as usual."},
        {failed, MenuBarAlert::tapProblem, "Trevlin can't intercept keys",
         "Trevlin has the Accessibility permission but macOS won't let it intercept keys, which "
         "usually means the permission is stale (for example after an update). In Accessibility "
         "settings, remove Trevlin with the \u2212 button and add it again. Trevlin keeps "
         "retrying; until then, macOS handles \u2318Tab as usual."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.status));
        EXPECT_EQ(menuBarAlert(c.status), c.alert);
        const TapStatusTexts texts = tapStatusTexts(c.status);
        if (!c.shortMessage) {
            // A healthy status yields empty texts and no warning menu item.
            EXPECT_EQ(texts, TapStatusTexts{});
            EXPECT_EQ(warningMenuItemTitle(c.status), std::nullopt);
            continue;
        }
        EXPECT_EQ(texts.shortMessage, c.shortMessage);
        ASSERT_TRUE(texts.explanation);
        EXPECT_EQ(texts.explanation->substr(0, std::string_view(c.explanationStart).size()),
                  c.explanationStart);
        // The menu item title is the short message followed by an ellipsis character.
        EXPECT_EQ(warningMenuItemTitle(c.status), std::string(c.shortMessage) + "\u2026");
    }
}

TEST(TapStatusPresentation, EqualityComparesCaseAndAttempt) {
    EXPECT_EQ(recovering(1), recovering(1));
    EXPECT_NE(recovering(1), recovering(2));
    EXPECT_NE(recovering(0), healthy);
    EXPECT_NE(failed, needsPermission);
}

} // namespace
} // namespace trevlin
