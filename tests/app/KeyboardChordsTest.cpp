// What the tap is told to see: the idle chords of the settings, capturing exactly while a
// switcher or a recording is open, and a chord another program holds (on X11, the window
// manager's own Alt-Tab) failing the tap so the desktop's switcher keeps working.
#include "SwitcherTestDesktop.h"
#include "keyboard/IdleChords.h"

#include <algorithm>

namespace trevlin::testing {
namespace {

using namespace eventFlags;

bool has(const std::vector<TapChord>& chords, TapChord chord) {
    return std::find(chords.begin(), chords.end(), chord) != chords.end();
}

TEST(KeyboardChords, TheIdleChordsAreExactlyWhatTheRouterMayTakeFromIdle) {
    SwitcherDesktop t;
    t.start();
    const std::vector<TapChord> chords = t.desktop.tapIdleChords();
    // Both default switchers, forwards and backwards, and the search shortcut; no digits while
    // no number modifier is on, and no `previous` shortcut.
    EXPECT_EQ(chords, (std::vector<TapChord>{{keys::tab, command},
                                             {keys::tab, command | shift},
                                             {49, control},
                                             {50, command},
                                             {50, command | shift}}));

    t.store(SettingKeys::numberWithOption, true);
    const auto withNumbers = t.desktop.tapIdleChords();
    EXPECT_EQ(withNumbers.size(), 15u);
    EXPECT_TRUE(has(withNumbers, {26, option})) << "Option-7";

    // Paused: nothing is taken from idle.
    t.c().setPaused(true);
    EXPECT_TRUE(t.desktop.tapIdleChords().empty());
    t.c().setPaused(false);
    EXPECT_FALSE(t.desktop.tapIdleChords().empty());
}

TEST(KeyboardChords, TheTapCapturesEveryKeyExactlyWhileASwitcherOrRecordingIsOpen) {
    SwitcherDesktop t;
    auto notes = t.desktop.launch("Notes");
    t.open(notes, "One");
    t.open(notes, "Two");
    t.start();
    EXPECT_FALSE(t.desktop.tapIsCapturing());
    t.desktop.hold(ModifierKey::leftCommand).press(keys::tab);
    EXPECT_TRUE(t.desktop.tapIsCapturing());
    t.desktop.release(ModifierKey::leftCommand);
    EXPECT_FALSE(t.desktop.tapIsCapturing());

    t.c().beginRecording([](const RecordResult&) {});
    EXPECT_TRUE(t.desktop.tapIsCapturing());
    t.desktop.press(keys::escape);
    EXPECT_FALSE(t.desktop.tapIsCapturing());
}

TEST(KeyboardChords, ASwitcherChordHeldElsewhereFailsTheTapAndLeavesTheDesktopItsSwitcher) {
    SwitcherDesktop t;
    t.desktop.holdChordElsewhere({keys::tab, command}, "the window manager (Openbox)");
    t.tracker = WindowTracker::create(t.desktop.platform(), t.defaults, std::nullopt);
    t.controller = SwitcherController::create(t.desktop.platform(), t.panelWindow, t.tracker,
                                              t.defaults, HotKeyJournal(t.journalPath()));
    EXPECT_FALSE(t.c().startTap());
    EXPECT_FALSE(t.c().tap().exists());
    const auto& log = t.desktop.logLines();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Trevlin: Alt+Tab is taken by the window manager (Openbox), so Trevlin "
                        "cannot use it"),
              log.end());
    // The system's switcher keys are all on again and the journal is gone.
    for (SymbolicHotKeyId key : {1, 2, 6})
        EXPECT_EQ(t.desktop.isHotKeyEnabled(key), true) << key;
    EXPECT_FALSE(std::filesystem::exists(t.journalPath()));

    // Once the holder lets go, the next attempt works.
    t.desktop.holdChordElsewhere({keys::tab, command}, "");
    EXPECT_TRUE(t.c().startTap());
    EXPECT_EQ(t.desktop.isHotKeyEnabled(1), false);
}

TEST(KeyboardChords, ASearchChordHeldElsewhereIsOnlyReported) {
    SwitcherDesktop t;
    t.desktop.holdChordElsewhere({49, control}, "ibus");
    t.start();
    EXPECT_TRUE(t.c().tap().isEnabled());
    const auto& log = t.desktop.logLines();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Trevlin: Ctrl+Space is taken by ibus, so Trevlin cannot use it"),
              log.end())
        << ::testing::PrintToString(log);
    EXPECT_EQ(t.desktop.isHotKeyEnabled(1), false) << "the switchers work, so ours stay on";
}

} // namespace
} // namespace trevlin::testing

namespace trevlin::testing {
namespace {

TEST(KeyboardChords, AnInputMethodKeepsControlSpaceUntilTheUserChoosesTheSearchShortcut) {
    SwitcherDesktop t;
    t.desktop.setInputMethodFramework("ibus");
    t.start();
    EXPECT_FALSE(has(t.desktop.tapIdleChords(), {49, eventFlags::control}));
    EXPECT_TRUE(has(t.desktop.tapIdleChords(), {keys::tab, eventFlags::command}));
    const auto& log = t.desktop.logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "Trevlin: Ctrl+Space switches input methods (ibus), so the search "
                         "shortcut is off until one is set in Preferences"),
              1);
    // Chosen by the user, even the same chord is taken.
    t.store(SettingKeys::searchShortcut, std::optional<Shortcut>(Shortcut{49, Modifiers::control}));
    EXPECT_TRUE(has(t.desktop.tapIdleChords(), {49, eventFlags::control}));
}

} // namespace
} // namespace trevlin::testing
