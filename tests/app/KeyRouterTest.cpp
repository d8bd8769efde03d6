// The keyboard tap and the key router: Fast Search key detection, shortcut recording, which
// shortcut opens what, the tap's lifecycle and disabling reports, and the system's own switcher
// hotkeys, switched off exactly while the tap works.
#include "SwitcherTestDesktop.h"
#include "keyboard/FastSearchKeyHold.h"
#include "keyboard/SecureInput.h"
#include "keyboard/TypedText.h"
#include "platform/sim/UsKeyboardLayout.h"
#include "switcher/SystemHotKeys.h"

#include <gtest/gtest.h>

namespace trevlin::testing {
namespace {

using namespace eventFlags;

// Per the table, a key is reported only when exactly one candidate is down. That means Fn,
// possibly with Shift, or a single Command or Option key told apart by its device bit. Shift and
// Caps Lock are ignored, but any other modifier, both sides of one key, or a missing device bit
// gives nothing.
TEST(FastSearchKeyHold, ReadsTheKeyHeldAloneFromFlagsAndDeviceBits) {
    struct Case {
        std::uint64_t flags;
        std::optional<FastSearchKey> held;
    };
    const Case cases[] = {
        {0, std::nullopt},
        {function, FastSearchKey::function},
        {function | shift | leftShiftDevice, FastSearchKey::function},
        {function | command | leftCommandDevice, std::nullopt},
        {command | leftCommandDevice, FastSearchKey::leftCommand},
        {command | rightCommandDevice, FastSearchKey::rightCommand},
        {command | rightCommandDevice | shift | rightShiftDevice, FastSearchKey::rightCommand},
        {command | leftCommandDevice | rightCommandDevice, std::nullopt}, // both Command keys
        {command, std::nullopt},                                          // no device bit
        {command | option | leftCommandDevice | leftOptionDevice, std::nullopt},
        {command | control | rightCommandDevice | leftControlDevice, std::nullopt},
        {option | leftOptionDevice, FastSearchKey::leftOption},
        {option | rightOptionDevice, FastSearchKey::rightOption},
        {option | leftOptionDevice | rightOptionDevice, std::nullopt},
        {option | rightOptionDevice | function, std::nullopt}, // Fn with Option
        {control | leftControlDevice, std::nullopt},
        {shift | leftShiftDevice, std::nullopt},
        {alphaShift | option | rightOptionDevice, FastSearchKey::rightOption},
    };
    // Printing the flags in hex names the failing case.
    for (const Case& k : cases)
        EXPECT_EQ(FastSearchKeyHold::heldAlone(k.flags), k.held) << std::hex << k.flags;
}

// Of the keys shown, only letters and digits give a Fast Search character.
TEST(TypedText, FastSearchCharactersAndDeletingWholeCharacters) {
    sim::UsKeyboardLayout layout;
    EXPECT_EQ(TypedText::fastSearchCharacter(layout, keys::a), std::optional<std::string>("a"));
    EXPECT_EQ(TypedText::fastSearchCharacter(layout, keys::three), std::optional<std::string>("3"));
    for (VirtualKeyCode key : {keys::tab, keys::comma, keys::returnKey, keys::space, keys::grave,
                               keys::upArrow, keys::escape})
        EXPECT_FALSE(TypedText::fastSearchCharacter(layout, key)) << key;

    // A base character with combining marks counts as a letter, while a lone mark, empty text,
    // punctuation or invalid UTF-8 does not.
    EXPECT_TRUE(TypedText::isLettersOrDigits("\xC3\xA9"));  // é
    EXPECT_TRUE(TypedText::isLettersOrDigits("e\xCC\x81")); // e + combining acute
    EXPECT_TRUE(TypedText::isLettersOrDigits("\xD9\xA3"));  // Arabic-Indic three
    EXPECT_FALSE(TypedText::isLettersOrDigits("\xCC\x81")); // a lone mark
    EXPECT_FALSE(TypedText::isLettersOrDigits(""));
    EXPECT_FALSE(TypedText::isLettersOrDigits("a-"));
    EXPECT_FALSE(TypedText::isLettersOrDigits("\xFF")); // not UTF-8

    // Deletion removes a whole user-perceived character: a letter with its combining accent, or a
    // zero-width-joined emoji sequence. Empty text stays empty.
    EXPECT_EQ(TypedText::droppingLastCharacter("abc"), "ab");
    EXPECT_EQ(TypedText::droppingLastCharacter("cafe\xCC\x81"), "caf"); // é as two scalars
    EXPECT_EQ(TypedText::droppingLastCharacter("a\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"),
              "a"); // woman technologist: one character
    EXPECT_EQ(TypedText::droppingLastCharacter("x"), "");
    EXPECT_EQ(TypedText::droppingLastCharacter(""), "");
}

// An absent or empty app name both fall back to the generic message.
TEST(SecureInputNotice, Texts) {
    EXPECT_EQ(SecureInputNotice::message(std::string("1Password")),
              "1Password is blocking typing (Secure Input)");
    EXPECT_EQ(SecureInputNotice::message(std::nullopt), "Secure Input is blocking typing");
    EXPECT_EQ(SecureInputNotice::message(std::string()), "Secure Input is blocking typing");
}

// Works out which system hotkey ids to switch off. A shortcut of Command with Tab (code 48), even
// with extra modifiers, wants 1 and 2, and Command with grave (code 50) wants 6, whether it opens
// a switcher backwards or is the search shortcut. Disabled or Option-only switchers want nothing.
// Recording wants all three, but pause or a tap that is not working wants none, even while
// recording.
TEST(SystemHotKeysWanted, FollowTheShortcutsInForce) {
    const auto config = [](std::optional<Shortcut> next, std::optional<Shortcut> previous,
                           bool enabled = true) {
        SwitcherConfig c;
        c.enabled = enabled;
        c.next = next;
        c.previous = previous;
        return c;
    };
    const Shortcut commandTab{48, Modifiers::command};
    const Shortcut optionTab{48, Modifiers::option};
    const Shortcut commandOptionTab{48, {Modifiers::command, Modifiers::option}};
    const Shortcut commandGrave{50, Modifiers::command};
    using Set = std::set<std::int32_t>;
    struct Case {
        const char* name;
        std::vector<SwitcherConfig> switchers;
        std::optional<Shortcut> search;
        bool tapWorking, paused, recording;
        Set wanted;
    };
    const Case cases[] = {
        {"defaults", SwitcherConfig::standard(), Shortcut{49, Modifiers::control}, true, false,
         false, Set{1, 2, 6}},
        {"option-tab only",
         {config(optionTab, std::nullopt)},
         std::nullopt,
         true,
         false,
         false,
         Set{}},
        {"disabled command-tab",
         {config(commandTab, std::nullopt, false)},
         std::nullopt,
         true,
         false,
         false,
         Set{}},
        {"command with more modifiers",
         {config(commandOptionTab, std::nullopt)},
         std::nullopt,
         true,
         false,
         false,
         Set{1, 2}},
        {"previous counts",
         {config(optionTab, commandGrave)},
         std::nullopt,
         true,
         false,
         false,
         Set{6}},
        {"search shortcut", {}, commandGrave, true, false, false, Set{6}},
        {"recording takes all", {}, std::nullopt, true, false, true, Set{1, 2, 6}},
        {"paused", SwitcherConfig::standard(), std::nullopt, true, true, true, Set{}},
        {"tap not working", SwitcherConfig::standard(), std::nullopt, false, false, true, Set{}},
    };
    // Each case gets fresh Settings, so only its switchers and search shortcut count.
    for (const Case& k : cases) {
        Settings settings;
        settings.switchers = k.switchers;
        settings.searchShortcut = k.search;
        EXPECT_EQ(SystemHotKeys::wanted(settings, k.tapWorking, k.paused, k.recording), k.wanted)
            << k.name;
    }
}

class KeyRouterTest : public ::testing::Test {
protected:
    // Finder is launched before start so its windows are tracked. Documents is opened last and is
    // frontmost, and delivered events are cleared so each test sees only its own keys.
    void SetUp() override {
        finder = t.desktop.launch("Finder");
        t.start();
        t.open(*finder, "Home");
        t.open(*finder, "Documents");
        t.desktop.clearDeliveredEvents();
    }

    // Answers nothing for an id the desktop holds no state for. allHotKeysEnabled treats such an
    // id as enabled.
    std::optional<bool> hotKey(std::int32_t id) { return t.desktop.isHotKeyEnabled(id); }
    bool allHotKeysEnabled() {
        return hotKey(1).value_or(true) && hotKey(2).value_or(true) && hotKey(6).value_or(true);
    }

    SwitcherDesktop t;
    std::optional<SimApp> finder;
};

// During recording every key down is swallowed, and Command-Tab opens no switcher. Shift-A or
// plain A keeps recording, while Control-Shift-A sets a shortcut. Plain Delete clears and plain
// Escape cancels, but Command-Escape and Command-Tab are recorded as shortcuts.
TEST_F(KeyRouterTest, RecordingTakesEveryKeyDownAndEndsByTheRules) {
    struct Case {
        std::vector<ModifierKey> held;
        VirtualKeyCode key;
        std::optional<RecordResult> result; // empty: still recording
    };
    const Case cases[] = {
        {{ModifierKey::leftShift}, keys::a, std::nullopt},
        {{}, keys::a, std::nullopt},
        {{ModifierKey::leftControl, ModifierKey::leftShift},
         keys::a,
         RecordResult::set(Shortcut{keys::a, {Modifiers::control, Modifiers::shift}})},
        {{}, keys::deleteKey, RecordResult::clear()},
        {{}, keys::escape, RecordResult::cancel()},
        {{ModifierKey::leftCommand},
         keys::escape,
         RecordResult::set(Shortcut{keys::escape, Modifiers::command})},
        {{ModifierKey::leftCommand},
         keys::tab,
         RecordResult::set(Shortcut{keys::tab, Modifiers::command})},
    };
    for (const Case& k : cases) {
        std::vector<RecordResult> results;
        t.c().beginRecording([&](const RecordResult& r) { results.push_back(r); });
        // While recording, all three system hotkeys are held.
        EXPECT_EQ(t.c().hotKeys()->disabled(), (std::set<std::int32_t>{1, 2, 6}));
        t.desktop.clearDeliveredEvents();
        for (auto m : k.held)
            t.desktop.hold(m);
        t.desktop.press(k.key);
        for (auto m : k.held)
            t.desktop.release(m);
        EXPECT_FALSE(t.delivered(k.key)) << k.key;
        EXPECT_FALSE(t.c().mode()); // Command-Tab opened nothing
        if (k.result) {
            EXPECT_EQ(results, std::vector<RecordResult>{*k.result}) << k.key;
            EXPECT_FALSE(t.c().isRecording());
        } else {
            EXPECT_TRUE(results.empty()) << k.key;
            EXPECT_TRUE(t.c().isRecording());
            // Stopping the tap ends an unfinished recording with a cancel. The tap is started
            // again so the next case has a working tap.
            t.c().stopTap(); // cancels
            EXPECT_EQ(results, std::vector<RecordResult>{RecordResult::cancel()});
            t.c().startTap();
        }
    }
    // Across all cases, the system switcher never answered.
    EXPECT_EQ(t.desktop.systemSwitcherActivations(), 0);
}

// A second beginRecording delivers a cancel to the first callback before it starts. Option-A then
// finishes the second recording, so the log holds both in that order.
TEST_F(KeyRouterTest, ANewRecordingCancelsTheOneRunning) {
    std::vector<std::string> log;
    t.c().beginRecording([&](const RecordResult& r) {
        log.push_back(r.kind() == RecordResult::Kind::cancel ? "first cancelled" : "first?");
    });
    t.c().beginRecording([&](const RecordResult&) { log.push_back("second"); });
    t.desktop.hold(ModifierKey::leftOption).press(keys::a).release(ModifierKey::leftOption);
    EXPECT_EQ(log, (std::vector<std::string>{"first cancelled", "second"}));
}

// With three Finder windows, Command-grave from idle opens switchers[1]. Inside the switcher that
// Command-Tab opens, grave steps back instead: selection goes 1, 0, and then wraps to the last
// item.
TEST_F(KeyRouterTest, ThePreviousShortcutStepsInsideItsSwitcherAndOpensTheOtherFromIdle) {
    t.open(*finder, "Downloads");
    // Command-Grave from idle opens switcher 2 (the frontmost app's windows).
    t.desktop.hold(ModifierKey::leftCommand).press(keys::grave);
    ASSERT_TRUE(t.c().mode());
    EXPECT_EQ(t.c().mode()->config()->id, t.c().settings().switchers[1].id);
    t.desktop.release(ModifierKey::leftCommand);

    // Inside switcher 1 it steps backwards.
    t.desktop.hold(ModifierKey::leftCommand).press(keys::tab);
    EXPECT_EQ(t.c().mode()->config()->id, t.c().settings().switchers[0].id);
    EXPECT_EQ(t.model().selection(), 1);
    t.desktop.press(keys::grave);
    EXPECT_EQ(t.model().selection(), 0);
    t.desktop.press(keys::grave);
    EXPECT_EQ(t.model().selection(), static_cast<int>(t.model().items().size()) - 1);
    t.desktop.press(keys::escape).release(ModifierKey::leftCommand);
}

// Option, Shift and Control with Tab match no shortcut, so the Tab reaches the app. Dropping
// Control leaves Option-Shift-Tab, which opens switcher 3 backwards on the last item. Only
// releasing Option, the shortcut's own modifier, commits the one switch.
TEST_F(KeyRouterTest, SwitcherShortcutsNeedExactlyTheirModifiers) {
    auto configs = SwitcherConfig::standard();
    configs[2].enabled = true; // Option-Tab
    t.store(SettingKeys::switchers, configs);

    t.desktop.hold(ModifierKey::leftOption)
        .hold(ModifierKey::leftShift)
        .hold(ModifierKey::leftControl)
        .press(keys::tab);
    EXPECT_FALSE(t.c().mode());
    EXPECT_TRUE(t.delivered(keys::tab));
    t.desktop.release(ModifierKey::leftControl);
    t.desktop.press(keys::tab); // Option-Shift-Tab: switcher 3 backwards
    ASSERT_TRUE(t.c().mode());
    EXPECT_EQ(t.c().mode()->config()->id, configs[2].id);
    EXPECT_EQ(t.model().selection(), static_cast<int>(t.model().items().size()) - 1);
    // Releasing Shift keeps it open; releasing Option switches.
    t.desktop.release(ModifierKey::leftShift);
    EXPECT_TRUE(t.c().mode());
    t.desktop.release(ModifierKey::leftOption);
    EXPECT_FALSE(t.c().mode());
    EXPECT_EQ(t.switches, 1);
}

// A next shortcut with no modifiers has no modifier release to wait for. Pressing and releasing
// Shift keeps the switcher open, and Return commits the switch.
TEST_F(KeyRouterTest, ANextShortcutWithoutModifiersNeverCommitsByRelease) {
    auto configs = SwitcherConfig::standard();
    configs[2].enabled = true;
    configs[2].next = Shortcut{122, Modifiers{}}; // F1
    t.store(SettingKeys::switchers, configs);
    t.desktop.press(122);
    ASSERT_TRUE(t.c().mode());
    t.desktop.hold(ModifierKey::leftShift).release(ModifierKey::leftShift);
    EXPECT_TRUE(t.c().mode());
    t.desktop.press(keys::returnKey);
    EXPECT_FALSE(t.c().mode());
    EXPECT_EQ(t.switches, 1);
}

TEST_F(KeyRouterTest, AReleaseMissedWhileTheTapWasOffSwitchesAtTheNextKeyDown) {
    // The tap times out with the switcher open; Command goes up while it is off.
    t.desktop.hold(ModifierKey::leftCommand).press(keys::tab);
    ASSERT_TRUE(t.c().mode());
    EXPECT_EQ(t.selectedTitle(), "Home");
    t.desktop.disableTapByTimeout();
    t.desktop.release(ModifierKey::leftCommand);
    t.desktop.settle();
    // The disabling report arrives on settle, but it still sees Command down, so nothing is
    // committed yet.
    ASSERT_TRUE(t.c().mode()) << "the report still saw Command held";
    t.c().tap().setEnabled(true);

    // A plain "q": the release is made good (switch to the selected window), then the letter
    // goes to the app as typed with nothing open, instead of quitting the selected app.
    t.desktop.clearDeliveredEvents();
    // The missed release is made good first, switching to Home, and only then is q delivered with
    // nothing open. The app is still running afterwards.
    t.desktop.press(keys::q);
    EXPECT_FALSE(t.c().mode());
    EXPECT_EQ(t.switches, 1);
    EXPECT_EQ(t.keyWindowTitle(), "Home");
    EXPECT_TRUE(t.delivered(keys::q));
    EXPECT_TRUE(finder->isRunning());

    // Shift alone does not count as the release: Shift-Tab with Command held still steps.
    t.desktop.hold(ModifierKey::leftCommand).press(keys::tab);
    ASSERT_TRUE(t.c().mode());
    // Pressing Shift is not taken as the missed release, so the switcher stays open until Command
    // goes up, giving the second switch.
    t.desktop.hold(ModifierKey::leftShift).press(keys::tab);
    EXPECT_TRUE(t.c().mode());
    t.desktop.release(ModifierKey::leftShift).release(ModifierKey::leftCommand);
    EXPECT_FALSE(t.c().mode());
    EXPECT_EQ(t.switches, 2);
}

TEST_F(KeyRouterTest, ADisablingReportWithTheModifierUpSwitchesAsTheReleaseWould) {
    // Runs once for each kind of report. The first report comes with Command held and keeps the
    // switcher open. The next report follows a release the tap never saw, so it commits a switch
    // to the item that was selected.
    for (const bool byTimeout : {true, false}) {
        t.desktop.hold(ModifierKey::leftCommand).press(keys::tab);
        ASSERT_TRUE(t.c().mode());
        const std::string selected = t.selectedTitle();
        t.desktop.disableTapByUserInput(); // Command still held: stays open
        t.desktop.settle();
        EXPECT_TRUE(t.c().mode());
        t.c().tap().setEnabled(true);
        t.desktop.disableTapByUserInput();
        t.desktop.release(ModifierKey::leftCommand); // unseen
        t.c().tap().setEnabled(true);

        const int before = t.switches;
        if (byTimeout)
            t.desktop.disableTapByTimeout();
        else
            t.desktop.disableTapByUserInput();
        EXPECT_FALSE(t.c().mode()) << byTimeout;
        EXPECT_EQ(t.switches, before + 1) << byTimeout;
        EXPECT_EQ(t.keyWindowTitle(), selected) << byTimeout;
        // Re-enabling and settling leave the desktop ready for the next iteration.
        t.c().tap().setEnabled(true);
        t.desktop.settle();
    }
}

// Under Secure Input, a sync gives back every system hotkey, and Command-Tab reaches the system's
// switcher. Once Secure Input ends, a sync claims the keys again.
TEST_F(KeyRouterTest, UnderSecureInputTheSystemKeepsItsSwitcher) {
    ASSERT_EQ(hotKey(1), false);
    t.desktop.setSecureInput(true);
    t.c().syncSystemHotKeys();
    EXPECT_TRUE(allHotKeysEnabled());
    // Typed keys do not reach the tap, so the system's own switcher answers Command-Tab.
    t.desktop.hold(ModifierKey::leftCommand).press(keys::tab).release(ModifierKey::leftCommand);
    EXPECT_EQ(t.desktop.systemSwitcherActivations(), 1);

    t.desktop.setSecureInput(false);
    t.c().syncSystemHotKeys();
    EXPECT_EQ(hotKey(1), false);
    EXPECT_EQ(hotKey(6), false);
}

// Four pause-and-resume rounds inside the recheck delay still leave a single watchdog launched. A
// replacement is launched only when the look after the delay finds the old one ended while the
// keys are off, and watchdogs() then lists only the new pid. If the keys were given back before
// that look, nothing is launched.
TEST_F(KeyRouterTest, OneWatchdogWatchesHoweverOftenTheKeysAreReleasedAndTaken) {
    ASSERT_EQ(t.desktop.childLaunches().size(), 1u);
    for (int i = 0; i < 4; ++i) {
        t.c().setPaused(true);
        EXPECT_TRUE(allHotKeysEnabled());
        t.c().setPaused(false);
        EXPECT_EQ(hotKey(1), false);
    }
    t.desktop.advance(SwitcherController::watchdogRecheckDelay + 0.1);
    EXPECT_EQ(t.desktop.childLaunches().size(), 1u);

    // The watchdog read the journal while it was cleared and ended: a new one takes over once
    // the look after the recheck delay finds it gone while the keys are still off.
    t.c().setPaused(true);
    t.c().setPaused(false);
    t.desktop.endChild(t.desktop.childLaunches()[0].pid);
    t.desktop.advance(SwitcherController::watchdogRecheckDelay + 0.1);
    ASSERT_EQ(t.desktop.childLaunches().size(), 2u);
    EXPECT_EQ(t.c().watchdogs(), std::vector<Pid>{t.desktop.childLaunches()[1].pid});

    // Keys given back before the look: nothing to watch, nothing launched.
    t.c().setPaused(true);
    t.c().setPaused(false);
    t.desktop.endChild(t.desktop.childLaunches()[1].pid);
    t.c().setPaused(true);
    t.desktop.advance(SwitcherController::watchdogRecheckDelay + 0.1);
    EXPECT_EQ(t.desktop.childLaunches().size(), 2u);
}

// After start, the journal is owned by pid 4242 with keys 1, 2 and 6. The watchdog runs the
// program's own executable with --watchdog and that pid. Command-Tab is then answered by this app
// with one switch and no system activation.
TEST_F(KeyRouterTest, SystemHotKeysAreOffExactlyWhileTheTapWorks) {
    // Started and synchronised: the journal names the keys, one watchdog watches this process.
    EXPECT_EQ(hotKey(1), false);
    EXPECT_EQ(hotKey(2), false);
    EXPECT_EQ(hotKey(6), false);
    const auto entry = HotKeyJournal(t.journalPath()).read();
    EXPECT_EQ(entry.ownerPID, 4242);
    EXPECT_EQ(entry.keys, (std::vector<std::int32_t>{1, 2, 6}));
    ASSERT_EQ(t.desktop.childLaunches().size(), 1u);
    EXPECT_EQ(t.desktop.childLaunches()[0].executable,
              "/Applications/Trevlin.app/Contents/MacOS/Trevlin");
    EXPECT_EQ(t.desktop.childLaunches()[0].arguments,
              (std::vector<std::string>{"--watchdog", "4242"}));

    t.desktop.hold(ModifierKey::leftCommand).press(keys::tab).release(ModifierKey::leftCommand);
    EXPECT_EQ(t.desktop.systemSwitcherActivations(), 0);
    EXPECT_EQ(t.switches, 1);

    // The window server disables the tap: the report reaches onDisabled later, on the main
    // queue; the next synchronisation gives the keys back.
    std::vector<TapEventType> reports;
    t.c().tap().onDisabled = [&](TapEventType type) { reports.push_back(type); };
    // The onDisabled report is queued, not immediate. The tap still exists but is off, so the next
    // sync gives the keys back and deletes the journal, and the system switcher answers again.
    t.desktop.disableTapByTimeout();
    EXPECT_TRUE(reports.empty());
    t.desktop.settle();
    EXPECT_EQ(reports, std::vector<TapEventType>{TapEventType::tapDisabledByTimeout});
    EXPECT_TRUE(t.c().tap().exists());
    EXPECT_FALSE(t.c().tap().isEnabled());
    t.c().syncSystemHotKeys();
    EXPECT_TRUE(allHotKeysEnabled());
    EXPECT_FALSE(std::filesystem::exists(t.journalPath()));
    t.desktop.hold(ModifierKey::leftCommand).press(keys::tab).release(ModifierKey::leftCommand);
    EXPECT_EQ(t.desktop.systemSwitcherActivations(), 1);

    // Re-enabled and claimed again: a new watchdog; the finished first one is forgotten.
    t.desktop.endChild(t.desktop.childLaunches()[0].pid);
    // When the tap is re-enabled and the keys claimed again, one new watchdog is launched. The
    // list keeps only it, not the first one, which had ended.
    t.c().tap().setEnabled(true);
    t.c().syncSystemHotKeys();
    EXPECT_EQ(hotKey(1), false);
    ASSERT_EQ(t.desktop.childLaunches().size(), 2u);
    EXPECT_EQ(t.c().watchdogs(), std::vector<Pid>{t.desktop.childLaunches()[1].pid});

    // Stopping the tap gives them back too.
    t.c().stopTap();
    EXPECT_TRUE(allHotKeysEnabled());
    EXPECT_FALSE(t.c().tap().exists());
    t.desktop.clearDeliveredEvents();
    t.desktop.hold(ModifierKey::leftCommand).press(keys::tab).release(ModifierKey::leftCommand);
    EXPECT_TRUE(t.delivered(keys::tab));
}

// With only the Option-Tab switcher enabled, no system hotkey is wanted. Setting Command-grave
// (code 50) as the search shortcut takes key 6 alone and leaves key 1 with the system.
TEST_F(KeyRouterTest, SettingsChangesResynchroniseTheSystemHotKeys) {
    auto configs = SwitcherConfig::standard();
    configs[0].enabled = configs[1].enabled = false;
    configs[2].enabled = true;
    t.store(SettingKeys::switchers, configs);
    EXPECT_TRUE(allHotKeysEnabled());
    t.store(SettingKeys::searchShortcut, std::optional<Shortcut>(Shortcut{50, Modifiers::command}));
    EXPECT_EQ(hotKey(6), false);
    EXPECT_TRUE(hotKey(1).value_or(true));
}

// After the keys are restored and the watchdog ended, a failed launch still lets the sync switch
// the keys off. No child is recorded and no watchdog is listed.
TEST_F(KeyRouterTest, WatchdogLaunchFailuresAreIgnored) {
    t.c().restoreSystemHotKeys();
    t.desktop.endChild(t.desktop.childLaunches()[0].pid);
    t.desktop.failChildLaunch();
    t.c().syncSystemHotKeys();
    EXPECT_EQ(hotKey(1), false); // disabled all the same
    EXPECT_EQ(t.desktop.childLaunches().size(), 1u);
    EXPECT_TRUE(t.c().watchdogs().empty());
}

// A controller created without a journal starts its tap but never touches the system hotkeys. It
// has no hotKeys object and launches no watchdog, and it writes one log line.
TEST(KeyRouterSetup, WithoutAJournalTheSystemHotKeysAreLeftAlone) {
    SwitcherDesktop t;
    t.tracker = WindowTracker::create(t.desktop.platform(), t.defaults, std::nullopt);
    t.controller = SwitcherController::create(t.desktop.platform(), t.panelWindow, t.tracker,
                                              t.defaults, std::nullopt);
    ASSERT_TRUE(t.controller->startTap());
    t.controller->syncSystemHotKeys();
    EXPECT_TRUE(t.desktop.isHotKeyEnabled(1).value_or(true));
    EXPECT_EQ(t.controller->hotKeys(), nullptr);
    EXPECT_TRUE(t.desktop.childLaunches().empty());
    EXPECT_EQ(t.desktop.logLines().size(), 1u);
}

// A refused tap makes startTap fail, and the keys stay with the system. Once taps are allowed,
// startTap succeeds, and calling it again returns true without creating a second tap.
TEST(KeyRouterSetup, ARefusedTapIsReportedAndTheKeysStayWithTheSystem) {
    SwitcherDesktop t;
    t.desktop.refuseEventTap();
    t.tracker = WindowTracker::create(t.desktop.platform(), t.defaults, std::nullopt);
    t.controller = SwitcherController::create(t.desktop.platform(), t.panelWindow, t.tracker,
                                              t.defaults, HotKeyJournal(t.journalPath()));
    EXPECT_FALSE(t.controller->startTap());
    EXPECT_FALSE(t.controller->tap().exists());
    t.controller->syncSystemHotKeys();
    EXPECT_TRUE(t.desktop.isHotKeyEnabled(1).value_or(true));
    t.desktop.refuseEventTap(false);
    EXPECT_TRUE(t.controller->startTap());
    EXPECT_TRUE(t.controller->startTap()); // already there
    EXPECT_EQ(t.desktop.tapCount(), 1u);
}

} // namespace
} // namespace trevlin::testing
