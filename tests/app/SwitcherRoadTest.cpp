// The road of one switch, from Command-Tab to the activated window, on the simulated desktop.
#include "SwitcherTestDesktop.h"

#include <gtest/gtest.h>

namespace trevlin::testing {
namespace {

TEST(SwitcherRoad, CommandTabStepTypeReleaseActivatesTheChosenWindow) {
    SwitcherDesktop t;
    SimApp safari = t.desktop.launch("Safari");
    SimApp terminal = t.desktop.launch("Terminal");
    SimApp mail = t.desktop.launch("Mail");
    t.start();
    t.open(safari, "GitHub");
    t.open(terminal, "zsh");
    t.open(safari, "Apple Developer");
    t.open(mail, "Inbox");
    ASSERT_EQ(t.keyWindowTitle(), "Inbox");
    t.desktop.clearDeliveredEvents();

    // 1. Command-Tab: swallowed, switcher 1 opens with the previous window selected, the panel
    //    waits 0.15 s.
    t.desktop.hold(ModifierKey::leftCommand).press(keys::tab);
    EXPECT_FALSE(t.delivered(keys::tab));
    EXPECT_TRUE(t.delivered(keys::tab, TapEventType::keyUp)); // key-ups pass
    ASSERT_TRUE(t.c().mode());
    EXPECT_EQ(t.c().mode()->kind(), Mode::Kind::recent);
    EXPECT_EQ(t.rows(), (std::vector<std::string>{"Inbox", "Apple Developer", "zsh", "GitHub"}));
    EXPECT_EQ(t.selectedTitle(), "Apple Developer");
    EXPECT_FALSE(t.panelWindow.visible());
    t.desktop.advance(0.15);
    EXPECT_TRUE(t.panelWindow.visible());

    // 2. Tab again steps down, animated.
    t.desktop.press(keys::tab);
    EXPECT_EQ(t.selectedTitle(), "zsh");
    ASSERT_TRUE(t.model().selectionMove());
    EXPECT_EQ(t.model().selectionMove()->kind, HopMotion::SelectionKind::slide);

    // 3. Typing filters the switcher's list (the search field appears with the first letter).
    t.desktop.type("git");
    EXPECT_EQ(t.model().query(), "git");
    EXPECT_TRUE(t.model().showsSearchField());
    EXPECT_EQ(t.rows(), (std::vector<std::string>{"GitHub"}));
    EXPECT_EQ(t.selectedTitle(), "GitHub");

    // 4. Releasing Command switches.
    t.desktop.release(ModifierKey::leftCommand);
    EXPECT_FALSE(t.c().mode());
    EXPECT_FALSE(t.panelWindow.visible());
    EXPECT_EQ(t.keyWindowTitle(), "GitHub");
    EXPECT_EQ(t.switches, 1);
    EXPECT_EQ(t.desktop.systemSwitcherActivations(), 0);
    // None of the typed letters reached an app.
    EXPECT_FALSE(t.delivered(5)); // g
}

} // namespace
} // namespace trevlin::testing
