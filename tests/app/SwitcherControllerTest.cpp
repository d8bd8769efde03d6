// The recent switcher's state machine on the simulated desktop: opening, the delayed panel,
// stepping, scrolling, panel actions, number shortcuts, mouse, pause and settings changes.
#include "SwitcherTestDesktop.h"

#include <gtest/gtest.h>

namespace trevlin::testing {
namespace {

// Four windows of three apps; "D" (Mail) is frontmost and most recent, then C, B, A.
class SwitcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        safari = t.desktop.launch("Safari");
        terminal = t.desktop.launch("Terminal");
        mail = t.desktop.launch("Mail");
        t.start();
        a = t.open(*safari, "A");
        b = t.open(*terminal, "B");
        c = t.open(*safari, "C");
        d = t.open(*mail, "D");
        t.desktop.clearDeliveredEvents();
    }

    void commandTab() { t.desktop.hold(ModifierKey::leftCommand).press(keys::tab); }
    void releaseCommand() { t.desktop.release(ModifierKey::leftCommand); }

    SwitcherDesktop t;
    std::optional<SimApp> safari, terminal, mail;
    std::optional<SimWindow> a, b, c, d;
};

TEST_F(SwitcherTest, QuickPressAndReleaseSwitchesToThePreviousWindowWithoutThePanel) {
    commandTab();
    t.desktop.advance(0.1);
    releaseCommand();
    t.desktop.advance(1.0);
    EXPECT_EQ(t.keyWindowTitle(), "C");
    EXPECT_EQ(t.panelWindow.orderFrontCount(), 0u);
    EXPECT_FALSE(t.c().hasPendingShow());
    EXPECT_EQ(t.switches, 1);
}

TEST_F(SwitcherTest, WithoutTheDelaySettingThePanelShowsAtOnce) {
    t.store(SettingKeys::showPanelAfterDelay, false);
    commandTab();
    EXPECT_TRUE(t.panelWindow.visible());
    releaseCommand();
}

TEST_F(SwitcherTest, SecondPressBeforeTheDelayShowsThePanelAtOnce) {
    commandTab();
    t.desktop.press(keys::tab);
    EXPECT_TRUE(t.panelWindow.visible());
    EXPECT_FALSE(t.c().hasPendingShow());
    EXPECT_EQ(t.selectedTitle(), "B");
}

TEST_F(SwitcherTest, FrontmostAppWithoutAListedWindowKeepsTheFirstRowSelected) {
    // Windowless apps are left out, and the frontmost app has no window.
    auto configs = SwitcherConfig::standard();
    configs[0].windowless = ItemDisplay::hidden;
    t.store(SettingKeys::switchers, configs);
    t.desktop.launch("Finder").activate();
    t.desktop.settle();

    commandTab();
    EXPECT_EQ(t.model().selection(), 0);
    releaseCommand();
    EXPECT_EQ(t.keyWindowTitle(), "D");
}

TEST_F(SwitcherTest, ShiftCommandTabSelectsTheLastRowAndReleaseActivatesIt) {
    t.desktop.hold(ModifierKey::leftCommand).hold(ModifierKey::leftShift).press(keys::tab);
    EXPECT_EQ(t.selectedTitle(), "A");
    t.desktop.release(ModifierKey::leftShift); // Shift may come and go
    EXPECT_TRUE(t.c().mode());
    releaseCommand();
    EXPECT_EQ(t.keyWindowTitle(), "A");
}

TEST_F(SwitcherTest, StepsWrapAroundBothEnds) {
    struct Case {
        int from, by, to;
    };
    for (const Case& k :
         {Case{3, +1, 0}, Case{0, -5, 3}, Case{1, +9, 2}, Case{0, -1, 3}, Case{2, 0, 2}}) {
        commandTab();
        t.model().setSelection(k.from);
        t.c().step(k.by);
        EXPECT_EQ(t.model().selection(), k.to) << k.from << " by " << k.by;
        t.desktop.press(keys::escape);
        releaseCommand();
    }
    EXPECT_EQ(t.switches, 0);
}

TEST_F(SwitcherTest, HeldTabStepsWithTheKeyRepeatMotion) {
    commandTab();
    t.desktop.advance(0.15);
    t.desktop.keyDown(keys::tab, true);
    ASSERT_TRUE(t.model().selectionMove());
    EXPECT_EQ(t.model().selectionMove()->kind, HopMotion::SelectionKind::keyRepeat);
    t.desktop.keyDown(keys::tab, false);
    ASSERT_TRUE(t.model().selectionMove());
    EXPECT_EQ(t.model().selectionMove()->kind, HopMotion::SelectionKind::slide);
}

TEST_F(SwitcherTest, ScrollingCarriesRemaindersAndIsSwallowedOnlyOverAVisiblePanel) {
    commandTab();
    const auto scrollsDelivered = [&] {
        int n = 0;
        for (const auto& e : t.desktop.deliveredEvents())
            n += e.event.type == TapEventType::scrollWheel;
        return n;
    };
    t.desktop.scrollPoints(10); // panel not shown yet: the app scrolls
    EXPECT_EQ(scrollsDelivered(), 1);
    EXPECT_EQ(t.c().scrollRemainder(), 0);
    t.desktop.advance(0.15);
    t.model().setSelection(2);

    // Trackpad: 24 points make a row; upward scrolling moves up.
    t.desktop.scrollPoints(10).scrollPoints(10);
    EXPECT_EQ(t.model().selection(), 2);
    t.desktop.scrollPoints(10);
    EXPECT_EQ(t.model().selection(), 1);
    EXPECT_DOUBLE_EQ(t.c().scrollRemainder(), -6.0 / 24.0);
    // Wheel: one row per line, after the trackpad's quarter row.
    t.desktop.scrollLines(-2);
    EXPECT_EQ(t.model().selection(), 2);
    EXPECT_DOUBLE_EQ(t.c().scrollRemainder(), 0.75);
    EXPECT_EQ(scrollsDelivered(), 1); // none of these reached an app

    // The remainder is dropped when the switcher closes.
    t.desktop.press(keys::escape);
    EXPECT_EQ(t.c().scrollRemainder(), 0);
    releaseCommand();

    // With scrollSelects off the wheel belongs to the app under the pointer.
    t.store(SettingKeys::scrollSelects, false);
    commandTab();
    t.desktop.advance(0.15);
    const int before = t.model().selection();
    t.desktop.scrollLines(-1);
    EXPECT_EQ(t.model().selection(), before);
    EXPECT_EQ(scrollsDelivered(), 2);
}

TEST_F(SwitcherTest, PanelActionsRebuildTheListAndKeepTheSelectedPosition) {
    commandTab();
    t.desktop.advance(0.15);
    EXPECT_EQ(t.selectedTitle(), "C");

    // W closes the selected window; the row below moves into its place after 0.35 s.
    t.desktop.press(13); // w
    EXPECT_FALSE(c->exists());
    EXPECT_EQ(t.rows().size(), 4u); // not yet rebuilt
    t.desktop.advance(0.34);
    EXPECT_EQ(t.rows().size(), 4u);
    t.desktop.advance(0.01);
    EXPECT_EQ(t.rows(), (std::vector<std::string>{"D", "B", "A"}));
    EXPECT_EQ(t.selectedTitle(), "B");
    EXPECT_TRUE(t.c().mode());

    // M minimizes; H hides the app (both stay listed).
    t.desktop.press(46); // m
    EXPECT_TRUE(b->isMinimized());
    t.desktop.advance(0.35);
    t.desktop.press(4); // h
    EXPECT_TRUE(terminal->isHidden());
    t.desktop.advance(0.35);
    EXPECT_EQ(t.rows().size(), 3u);

    // Closing the last row keeps the last position (Safari, now without a window, moves up by
    // its app's recency).
    ASSERT_EQ(t.rows(), (std::vector<std::string>{"D", "B", "A"}));
    t.model().setSelection(2);
    t.desktop.press(13);
    t.desktop.advance(0.35);
    EXPECT_EQ(t.rows(), (std::vector<std::string>{"D", "Safari", "B"}));
    EXPECT_EQ(t.model().selection(), 2);

    // Q quits the selected row's app.
    t.model().setSelection(0);
    t.desktop.press(12); // q
    EXPECT_FALSE(mail->isRunning());
    t.desktop.advance(0.35);
    EXPECT_EQ(t.rows(), (std::vector<std::string>{"Safari", "B"}));

    // Nothing was switched to, and the letters never reached an app.
    EXPECT_EQ(t.switches, 0);
    EXPECT_FALSE(t.delivered(13));
}

TEST_F(SwitcherTest, ClosingTheOnlyWindowClosesTheSwitcher) {
    auto configs = SwitcherConfig::standard();
    configs[1].windowless = ItemDisplay::hidden;
    t.store(SettingKeys::switchers, configs);
    // Switcher 2 (Command-Grave) lists the frontmost app's windows only: Mail has one.
    t.desktop.hold(ModifierKey::leftCommand).press(keys::grave);
    ASSERT_EQ(t.rows(), (std::vector<std::string>{"D"}));
    t.desktop.press(13);
    t.desktop.advance(0.35);
    EXPECT_FALSE(t.c().mode());
    EXPECT_FALSE(t.panelWindow.visible());
}

TEST_F(SwitcherTest, ReloadAfterTheSwitcherClosedDoesNothing) {
    commandTab();
    t.desktop.press(46); // m: minimizes C
    t.desktop.press(keys::escape);
    const auto rowsBefore = t.rows();
    t.desktop.advance(0.35);
    EXPECT_FALSE(t.c().mode());
    EXPECT_EQ(t.rows(), rowsBefore);
}

TEST_F(SwitcherTest, WithTypedTextActionLettersAreTyped) {
    commandTab();
    t.desktop.type("b");
    t.desktop.press(12); // q
    EXPECT_EQ(t.model().query(), "bq");
    EXPECT_TRUE(terminal->isRunning());
}

TEST_F(SwitcherTest, CancelKeysCloseWithoutSwitchingAndKeepTheRows) {
    struct Case {
        VirtualKeyCode key;
        int preferences;
    };
    for (const Case& k : {Case{keys::escape, 0}, Case{keys::period, 0}, Case{keys::comma, 1}}) {
        const int before = t.preferencesOpened;
        commandTab();
        t.desktop.advance(0.2);
        t.desktop.press(k.key);
        EXPECT_FALSE(t.c().mode()) << k.key;
        EXPECT_FALSE(t.panelWindow.visible());
        EXPECT_EQ(t.rows().size(), 4u); // reset by the next begin, not by the close
        EXPECT_EQ(t.preferencesOpened - before, k.preferences);
        releaseCommand();
    }
    EXPECT_EQ(t.switches, 0);
    EXPECT_EQ(t.keyWindowTitle(), "D");

    // With typed text a period is typed instead of cancelling.
    commandTab();
    t.desktop.type("b.");
    EXPECT_EQ(t.model().query(), "b.");
    EXPECT_TRUE(t.c().mode());
}

TEST_F(SwitcherTest, ReturnCommitsAndTypeToSearchOffMakesJKStep) {
    t.store(SettingKeys::typeToSearch, false);
    commandTab();
    t.desktop.press(38); // j
    EXPECT_EQ(t.selectedTitle(), "B");
    t.desktop.press(40); // k
    t.desktop.press(40);
    EXPECT_EQ(t.selectedTitle(), "D");
    t.desktop.press(0); // a: nothing without type-to-search
    EXPECT_EQ(t.model().query(), "");
    t.desktop.press(keys::downArrow).press(keys::returnKey);
    EXPECT_FALSE(t.c().mode());
    EXPECT_EQ(t.keyWindowTitle(), "C");
    releaseCommand(); // nothing more happens
    EXPECT_EQ(t.switches, 1);
}

TEST_F(SwitcherTest, ClickingARowSwitchesAndHoverSelectsOnlyAfterThePointerMoved) {
    commandTab();
    t.desktop.advance(0.15);
    ASSERT_TRUE(t.panelWindow.hover(3));
    EXPECT_EQ(t.selectedTitle(), "C"); // the pointer rests where it was
    t.desktop.movePointer({5, 5});
    t.panelWindow.hover(3);
    EXPECT_EQ(t.selectedTitle(), "A");

    t.panelWindow.click(2);
    EXPECT_FALSE(t.c().mode());
    EXPECT_EQ(t.keyWindowTitle(), "B");
    EXPECT_EQ(t.switches, 1);
}

TEST_F(SwitcherTest, HoverSelectsNothingWhenTheSettingIsOff) {
    t.store(SettingKeys::hoverSelects, false);
    commandTab();
    t.desktop.advance(0.15);
    t.desktop.movePointer({5, 5});
    t.panelWindow.hover(3);
    EXPECT_EQ(t.selectedTitle(), "C");
}

TEST_F(SwitcherTest, NumberShortcutsSwitchWithoutThePanelOrPassTheKeyOn) {
    t.store(SettingKeys::numberWithOption, true);
    // Numbers follow launch and opening order: Safari's A and C are 1 and 2, Terminal's B is 3.
    t.desktop.hold(ModifierKey::leftOption).press(keys::three);
    EXPECT_EQ(t.keyWindowTitle(), "B");
    EXPECT_FALSE(t.delivered(keys::three));
    EXPECT_FALSE(t.c().mode());
    EXPECT_EQ(t.panelWindow.orderFrontCount(), 0u);
    EXPECT_EQ(t.switches, 1);

    struct Case {
        std::vector<ModifierKey> held;
        VirtualKeyCode key;
    };
    const Case passed[] = {
        {{ModifierKey::leftOption}, 28},                         // 8: no window has it
        {{ModifierKey::leftOption, ModifierKey::leftShift}, 19}, // not exactly Option
        {{ModifierKey::leftControl}, 19},                        // Control is off
    };
    for (const Case& k : passed) {
        t.desktop.release(ModifierKey::leftOption);
        for (auto key : k.held)
            t.desktop.hold(key);
        t.desktop.clearDeliveredEvents();
        t.desktop.press(k.key);
        EXPECT_TRUE(t.delivered(k.key)) << k.key;
        for (auto key : k.held)
            t.desktop.release(key);
    }
    EXPECT_EQ(t.switches, 1);
}

TEST_F(SwitcherTest, PausePassesKeysAndStartsNothingButRecordingStillWorks) {
    t.store(SettingKeys::fastSearchKeys, FastSearchKeys{FastSearchKey::rightOption});
    commandTab();
    ASSERT_TRUE(t.c().mode());
    t.c().setPaused(true);
    EXPECT_FALSE(t.c().mode());
    EXPECT_TRUE(t.c().hotKeys()->disabled().empty()); // the system switcher is back
    releaseCommand();

    t.desktop.clearDeliveredEvents();
    commandTab();
    EXPECT_TRUE(t.delivered(keys::tab));
    EXPECT_FALSE(t.c().mode());
    releaseCommand();
    t.desktop.hold(ModifierKey::rightOption);
    t.desktop.advance(1.0);
    EXPECT_FALSE(t.c().mode());
    t.desktop.release(ModifierKey::rightOption);

    std::optional<RecordResult> recorded;
    t.c().beginRecording([&](const RecordResult& r) { recorded = r; });
    t.desktop.hold(ModifierKey::leftControl).press(keys::a).release(ModifierKey::leftControl);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->shortcut(), (Shortcut{keys::a, Modifiers::control}));

    t.c().setPaused(false);
    EXPECT_FALSE(t.c().hotKeys()->disabled().empty());
    t.desktop.clearDeliveredEvents();
    commandTab();
    EXPECT_TRUE(t.c().mode());
    EXPECT_FALSE(t.delivered(keys::tab));
}

TEST_F(SwitcherTest, ASettingsChangeWhileOpenKeepsTheSwitcherRunningWithItsOwnConfig) {
    commandTab();
    auto configs = SwitcherConfig::standard();
    configs[0].enabled = false;
    t.store(SettingKeys::switchers, configs);
    EXPECT_FALSE(t.c().settings().switchers[0].enabled);
    ASSERT_TRUE(t.c().mode());
    EXPECT_TRUE(t.c().mode()->config()->enabled);
    t.desktop.press(keys::tab); // still steps: the open switcher keeps its copy
    EXPECT_EQ(t.selectedTitle(), "B");
    releaseCommand();
    EXPECT_EQ(t.keyWindowTitle(), "B");

    // From now on Command-Tab is no switcher's shortcut.
    t.desktop.clearDeliveredEvents();
    commandTab();
    EXPECT_FALSE(t.c().mode());
    EXPECT_TRUE(t.delivered(keys::tab));
}

TEST_F(SwitcherTest, AnEmptyListOpensNothingButStillConsumesTheKey) {
    auto configs = SwitcherConfig::standard();
    configs[1].windowless = ItemDisplay::hidden;
    t.store(SettingKeys::switchers, configs);
    t.desktop.launch("Finder").activate();
    t.desktop.settle();
    t.desktop.hold(ModifierKey::leftCommand).press(keys::grave);
    EXPECT_FALSE(t.c().mode());
    EXPECT_FALSE(t.delivered(keys::grave));
}

TEST_F(SwitcherTest, CallbacksOfAGoneControllerDoNothing) {
    commandTab();
    t.desktop.press(46); // m: a reload is due in 0.35 s, the panel show in 0.15 s
    std::weak_ptr<SwitcherController> weak = t.controller;
    t.controller.reset();
    EXPECT_TRUE(weak.expired());
    t.desktop.advance(1.0);
    t.desktop.clearDeliveredEvents();
    t.desktop.press(keys::tab);
    EXPECT_TRUE(t.delivered(keys::tab)); // the tap is gone with its controller
}

} // namespace
} // namespace trevlin::testing
