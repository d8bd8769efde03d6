// The shortcut fields of the preferences: their titles, one recording at a time, and what set,
// clear and cancel do to the stored shortcut.
#include "SecondaryWindowsTestSupport.h"
#include "trevlin/SettingKeys.h"
#include "ui/preferences/PreferencesWindow.h"
#include "ui/preferences/RecentPane.h"
#include "ui/preferences/SearchPane.h"
#include "ui/preferences/ShortcutDisplay.h"
#include "ui/preferences/ShortcutField.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace trevlin::ui {
namespace {

using testing::PreferencesFixture;
using testing::settle;

// The keyboard status is set to healthy before the window is made, since the shortcut buttons are
// disabled otherwise. The standard switchers are written to the preferences first, so the window
// is built with their sections.
class PreferencesShortcutFieldTest : public ::testing::Test, public PreferencesFixture {
protected:
    PreferencesShortcutFieldTest() {
        state.setStatus(TapStatus::healthy());
        configs = SwitcherConfig::standard();
        SettingKeys::switchers.write(*defaults, configs);
        window = std::make_unique<PreferencesWindow>(services());
    }
    // These helpers pick the next or previous field of the switcher section at index i. The tests
    // use indices up to 2, so they rely on the standard list having at least three switchers.
    ShortcutField& next(std::size_t i) { return *window->recentPane()->switcherSections()[i].next; }
    ShortcutField& previous(std::size_t i) {
        return *window->recentPane()->switcherSections()[i].previous;
    }
    // Reads the switcher list back from the preferences store, not from the window, to show what
    // was really written.
    std::vector<SwitcherConfig> stored() { return SettingKeys::switchers.read(*defaults); }

    std::vector<SwitcherConfig> configs;
    std::unique_ptr<PreferencesWindow> window;
};

// Key codes map to names, for example 48 to Tab, 50 to `, 49 to Space, 0 to A and 36 to Return. A
// code without a name shows as "Key 105". Command shows as Alt, option as Super and control as
// Ctrl.
TEST_F(PreferencesShortcutFieldTest, TitlesNameTheLinuxKeys) {
    struct Case {
        Shortcut shortcut;
        const char* title;
    };
    // Modifiers always come out in the order Ctrl, Alt, Shift, Super. For example,
    // control+option+shift+command on code 0 gives "Ctrl+Alt+Shift+Super+A".
    const std::vector<Case> cases{
        {{48, Modifiers::command}, "Alt+Tab"},
        {{50, Modifiers::option}, "Super+`"},
        {{48, Modifiers{Modifiers::command, Modifiers::shift}}, "Alt+Shift+Tab"},
        {{49, Modifiers::control}, "Ctrl+Space"},
        {{0,
          Modifiers{Modifiers::control, Modifiers::option, Modifiers::shift, Modifiers::command}},
         "Ctrl+Alt+Shift+Super+A"},
        {{36, Modifiers::command}, "Alt+Return"},
        {{105, Modifiers::command}, "Alt+Key 105"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutField::title(c.shortcut, layout).toStdString(), c.title);
    // With no shortcut, the title is the recording prompt.
    EXPECT_EQ(ShortcutField::title(std::nullopt, layout), "Record Shortcut");

    EXPECT_EQ(next(0).button()->text(), "Alt+Tab");
    EXPECT_EQ(next(0).label()->text(), "Activate switcher with:");
    EXPECT_EQ(previous(0).label()->text(), "Move up list with:");
    EXPECT_EQ(next(0).button()->toolTip(),
              "Click, then press the new shortcut. Delete clears it, Escape cancels.");
    // The button is at least 130 wide, so long titles such as the four-modifier one have room.
    EXPECT_GE(next(0).button()->minimumWidth(), 130);
    EXPECT_EQ(window->searchPane()->searchShortcut()->button()->text(), "Ctrl+Space");
    EXPECT_EQ(window->searchPane()->searchShortcut()->label()->text(), "Search with:");
}

TEST_F(PreferencesShortcutFieldTest, ASwitcherWithoutShortcutShowsRecordShortcut) {
    // Only the second switcher loses its next shortcut. settle then lets the window pick up the
    // change written under it.
    configs[1].next.reset();
    SettingKeys::switchers.write(*defaults, configs);
    settle();
    EXPECT_EQ(next(1).button()->text(), "Record Shortcut");
}

TEST_F(PreferencesShortcutFieldTest, SetClearAndCancel) {
    next(0).button()->click();
    EXPECT_TRUE(next(0).isRecording());
    EXPECT_EQ(next(0).button()->text(), "Type shortcut…");
    // The fake recorder ends the recording that the click began. settle is needed before the
    // stored value and the button title are updated.
    recorder.finish(RecordResult::set(Shortcut{48, Modifiers::control}));
    settle();
    EXPECT_FALSE(next(0).isRecording());
    EXPECT_EQ(stored()[0].next, (Shortcut{48, Modifiers::control}));
    EXPECT_EQ(next(0).button()->text(), "Ctrl+Tab");

    // Escape keeps the shortcut.
    next(0).button()->click();
    // A cancel leaves both the stored shortcut and the title as they were.
    recorder.finish(RecordResult::cancel());
    settle();
    EXPECT_EQ(stored()[0].next, (Shortcut{48, Modifiers::control}));
    EXPECT_EQ(next(0).button()->text(), "Ctrl+Tab");

    // Delete clears it.
    next(0).button()->click();
    // A clear stores nullopt for this field only. The previous shortcut and the other switchers
    // keep their stored values.
    recorder.finish(RecordResult::clear());
    settle();
    EXPECT_EQ(stored()[0].next, std::nullopt);
    EXPECT_EQ(next(0).button()->text(), "Record Shortcut");
    EXPECT_EQ(stored()[0].previous, configs[0].previous) << "the other field is untouched";
    EXPECT_EQ(stored()[1], configs[1]);
}

TEST_F(PreferencesShortcutFieldTest, OnlyOneFieldRecordsAtATime) {
    // Starting a second field cancels the first, so the recorder sees two starts. The result of
    // finish goes only to the field still recording.
    next(0).button()->click();
    previous(2).button()->click();
    EXPECT_EQ(recorder.begun, 2);
    EXPECT_FALSE(next(0).isRecording());
    EXPECT_EQ(next(0).button()->text(), "Alt+Tab") << "cancelled: back to its shortcut";
    EXPECT_TRUE(previous(2).isRecording());
    EXPECT_EQ(previous(2).button()->text(), "Type shortcut…");
    recorder.finish(RecordResult::set(Shortcut{18, Modifiers::command}));
    settle();
    EXPECT_EQ(stored()[2].previous, (Shortcut{18, Modifiers::command}));
    EXPECT_EQ(stored()[0].next, configs[0].next);

    // Clicking the recording field again starts over and keeps it recording.
    next(1).button()->click();
    // A second click on the field that is already recording starts it again instead of stopping
    // it.
    next(1).button()->click();
    EXPECT_TRUE(next(1).isRecording());
}

TEST_F(PreferencesShortcutFieldTest, DisabledWhileTheKeyboardIsNotHealthy) {
    // Buttons follow the status at once, with no settle needed, and are enabled again when it
    // returns to healthy.
    state.setStatus(TapStatus::needsPermission());
    EXPECT_FALSE(next(0).button()->isEnabled());
    EXPECT_FALSE(window->searchPane()->searchShortcut()->button()->isEnabled());
    state.setStatus(TapStatus::healthy());
    EXPECT_TRUE(next(0).button()->isEnabled());
    EXPECT_TRUE(window->searchPane()->searchShortcut()->button()->isEnabled());
}

TEST_F(PreferencesShortcutFieldTest, SearchShortcutIsSetAndCleared) {
    ShortcutField& field = *window->searchPane()->searchShortcut();
    field.button()->click();
    // Code 3 with Ctrl+Shift is shown as "Ctrl+Shift+F".
    recorder.finish(
        RecordResult::set(Shortcut{3, Modifiers{Modifiers::control, Modifiers::shift}}));
    settle();
    EXPECT_EQ(SettingKeys::searchShortcut.read(*defaults),
              (Shortcut{3, Modifiers{Modifiers::control, Modifiers::shift}}));
    EXPECT_EQ(field.button()->text(), "Ctrl+Shift+F");

    field.button()->click();
    recorder.finish(RecordResult::clear());
    settle();
    // After a clear, the test checks only that the recorded shortcut is gone, not what value takes
    // its place.
    EXPECT_NE(SettingKeys::searchShortcut.read(*defaults),
              (Shortcut{3, Modifiers{Modifiers::control, Modifiers::shift}}));
}

TEST_F(PreferencesShortcutFieldTest, ARecordingThatEndsAfterTheWindowIsGoneIsHarmless) {
    next(0).button()->click();
    // The window is destroyed while it is still recording. The later result must neither crash nor
    // reach the preferences.
    window.reset();
    recorder.finish(RecordResult::set(Shortcut{48, Modifiers::control}));
    EXPECT_EQ(SettingKeys::switchers.read(*defaults)[0].next, configs[0].next);
}

} // namespace
} // namespace trevlin::ui
