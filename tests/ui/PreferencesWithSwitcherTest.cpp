// The preferences window over a real switcher controller on the simulated desktop: shortcuts are
// recorded through the controller's recording mode, and the switcher follows a control at once.
#include "SecondaryWindowsTestSupport.h"
#include "app/SwitcherTestDesktop.h"
#include "trevlin/SettingKeys.h"
#include "ui/preferences/PreferencesWindow.h"
#include "ui/preferences/RecentPane.h"
#include "ui/preferences/ShortcutField.h"

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace trevlin::ui {
namespace {

using sim::ModifierKey;
namespace keys = sim::keys;

class PreferencesWithSwitcherTest : public ::testing::Test {
protected:
    PreferencesWithSwitcherTest() {
        testing::application();
        t.start();
        state.setStatus(TapStatus::healthy());
        recorder = std::make_unique<ControllerShortcutRecorder>(t.controller);
        PreferencesServices services{state, t.defaults, *recorder, loginItem, layout, "1.0"};
        window = std::make_unique<PreferencesWindow>(services);
    }

    trevlin::testing::SwitcherDesktop t;
    AppState state;
    std::unique_ptr<ControllerShortcutRecorder> recorder;
    testing::FakeLoginItem loginItem;
    sim::UsKeyboardLayout layout;
    std::unique_ptr<PreferencesWindow> window;
};

TEST_F(PreferencesWithSwitcherTest, RecordsThroughTheControllersRecordingMode) {
    ShortcutField& next = *window->recentPane()->switcherSections()[0].next;
    next.button()->click();
    EXPECT_TRUE(t.c().isRecording());
    EXPECT_EQ(next.button()->text(), "Type shortcut…");
    t.desktop.hold(ModifierKey::leftOption).press(keys::a).release(ModifierKey::leftOption);
    testing::settle();
    EXPECT_FALSE(t.c().isRecording());
    EXPECT_EQ(SettingKeys::switchers.read(*t.defaults)[0].next,
              (Shortcut{keys::a, Modifiers::option}));
    EXPECT_EQ(next.button()->text(), "Super+A");
    t.desktop.settle();
    EXPECT_EQ(t.c().settings().switchers[0].next, (Shortcut{keys::a, Modifiers::option}))
        << "the switcher uses the new shortcut";

    // Escape keeps it; the tap stopping mid-recording cancels too.
    next.button()->click();
    t.desktop.press(keys::escape);
    next.button()->click();
    t.c().stopTap();
    testing::settle();
    EXPECT_FALSE(next.isRecording());
    EXPECT_EQ(SettingKeys::switchers.read(*t.defaults)[0].next,
              (Shortcut{keys::a, Modifiers::option}));
}

TEST_F(PreferencesWithSwitcherTest, TheSwitcherFollowsAControlAtOnce) {
    EXPECT_TRUE(t.c().settings().numberModifiers.empty());
    window->findChild<QCheckBox*>("numberWithCommand")->click();
    t.desktop.settle();
    EXPECT_EQ(t.c().settings().numberModifiers, std::vector<Modifiers>{Modifiers::command});
}

} // namespace
} // namespace trevlin::ui
