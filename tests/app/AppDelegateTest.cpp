// The application delegate on the simulated desktop: the start-up order, answering launches and
// re-opens, the menu-bar item following its preference, pause, the menu actions, terminating
// signals and quitting.
#include "ShellTestDesktop.h"
#include "trevlin/FileDefaults.h"
#include "trevlin/SettingKeys.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace trevlin::testing {
namespace {

// The trace records each side effect of the simulated desktop in order, and the test compares the
// whole start-up sequence against it. Hotkeys 1 and 2 start switched off, as if a dead instance
// had left them that way.
TEST(AppDelegateStartup, RunsItsStepsInOrder) {
    ShellDesktop t;
    // An earlier instance died holding Command-Tab; the former product left a preference; the
    // retired key is still there.
    t.desktop.windowServer().setSymbolicHotKeyEnabled(1, false);
    t.desktop.windowServer().setSymbolicHotKeyEnabled(2, false);
    // The journal names pid 999999, which is not this process, with keys 1 and 2. Launch must
    // therefore switch those keys back on before claiming them itself.
    ASSERT_FALSE(t.journal().write({999999, {1, 2}}));
    // An entry in the old identity's domain, which migration is expected to bring over; it shows
    // up as the "preference typeToSearch" write.
    t.store.memoryDomain(LegacyIdentity::oldBundleID)->write("typeToSearch", false);
    // The retired key is set to true here. After launch it reads false, and the trace shows it
    // being written.
    t.domain()->write(std::string(SettingKeys::reopenOpensNothing), true);
    // Every key written to the domain is appended to the trace, so preference writes can be
    // ordered against hotkeys, signals and windows.
    auto observation = t.domain()->observe(
        [&t](const std::string& key) { t.trace.push_back("preference " + key); });
    // An open-application event without the login-item code counts as a launch by the user, which
    // is why Preferences appears in the expected trace.
    t.ui.launchEvent = LaunchEvent{LaunchEvent::openApplication, std::nullopt};
    t.create();
    // Only what launch does is compared, not what creating the delegate logged.
    t.trace.clear();

    t.launch();

    const Trace expected{
        "main menu",
        // Migration, then the retired key.
        "preference didMigrateFromPilvoDefaults",
        "preference typeToSearch",
        "preference reopenOpensNothing",
        // Recovery of the keys the dead instance left off, before anything claims them.
        "hotkey 1 on",
        "hotkey 2 on",
        "status item installed",
        "signal " + std::to_string(SIGTERM),
        "signal " + std::to_string(SIGINT),
        "signal " + std::to_string(SIGHUP),
        // First health check: the tap comes up and Command-Tab is taken.
        "tap created",
        "hotkey 1 off",
        "hotkey 2 off",
        "hotkey 6 off", // the standard second switcher uses Command-key-above-Tab
        // A launch by the user shows Preferences.
        "window Trevlin Preferences",
        "updates start",
    };
    // The two migrated keys may arrive in either order within their one batch.
    Trace actual = t.trace;
    // The two migrated keys arrive in one batch in either order. Swapping them when typeToSearch
    // comes first puts them in the order that expected uses.
    if (actual.size() > 2 && actual[1] == "preference typeToSearch")
        std::swap(actual[1], actual[2]);
    EXPECT_EQ(actual, expected);

    AppDelegate& d = *t.delegate;
    EXPECT_EQ(AppDelegate::shared(), t.delegate);
    EXPECT_TRUE(d.trackerStarted());
    EXPECT_TRUE(d.hasHealthTimer());
    EXPECT_EQ(d.state().status(), TapStatus::healthy());
    EXPECT_FALSE(t.domain()->read(SettingKeys::reopenOpensNothing));
    // After launch the journal belongs to this process and lists the three keys it switched off, 6
    // included.
    EXPECT_EQ(t.journal().read().ownerPID, t.desktop.processes().ownPid());
    EXPECT_EQ(t.journal().read().keys, (std::vector<std::int32_t>{1, 2, 6}));
    // The watchdog was launched once, for this process, with the program's own file.
    ASSERT_EQ(t.desktop.childLaunches().size(), 1u);
    EXPECT_EQ(
        t.desktop.childLaunches()[0].arguments,
        (std::vector<std::string>{"--watchdog", std::to_string(t.desktop.processes().ownPid())}));
    // The main menu has two top-level items; the second carries an Edit submenu of seven items.
    ASSERT_TRUE(t.ui.mainMenu);
    ASSERT_EQ(t.ui.mainMenu->items.size(), 2u);
    EXPECT_EQ(t.ui.mainMenu->items[1].submenu.at(0).title, "Edit");
    EXPECT_EQ(t.ui.mainMenu->items[1].submenu.at(0).items.size(), 7u);
}

// The trailing comma makes the settings JSON invalid. The file store sets the damaged file aside
// under a .corrupt name, and launch must log that path exactly once.
TEST(AppDelegateStartup, LogsWhereADamagedSettingsFileWasKept) {
    ShellDesktop t;
    const auto folder = t.folder.path() / "preferences";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "app.trevlin.mac.json") << R"({"typeToSearch": false,})";
    FileDefaultsStore files(folder);
    // The delegate is pointed at the store that reads the folder, not at the in-memory domain.
    t.preferences = &files;
    t.launch();

    const auto kept = (folder / "app.trevlin.mac.json.corrupt").string();
    const auto& lines = t.desktop.logLines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [&](const std::string& line) { return line.find(kept) != std::string::npos; }),
              1);
    EXPECT_TRUE(std::filesystem::exists(kept));
    // Destroys the delegate while files still exists. Files is declared after t, so it is
    // destroyed before t and the delegate that was given it.
    t.delegate.reset();
}

// A journal owned by this very process is not a dead instance's, so hotkey 1 is never switched
// back on. The keys simply end up claimed as usual.
TEST(AppDelegateStartup, LeavesAJournalOfItsOwnProcessAlone) {
    ShellDesktop t;
    t.desktop.windowServer().setSymbolicHotKeyEnabled(1, false);
    ASSERT_FALSE(t.journal().write({t.desktop.processes().ownPid(), {1}}));
    t.launch();
    EXPECT_EQ(std::count(t.trace.begin(), t.trace.end(), "hotkey 1 on"), 0);
    EXPECT_EQ(t.disabledHotKeys(), "1 2 6");
}

// event is empty for a launch of unknown source, and trusted sets the simulated accessibility
// trust. preferencesFlag adds a --preferences argument, while showsPreferences and prompts are the
// expected outcomes.
struct EntryCase {
    const char* name;
    std::optional<LaunchEvent> event;
    bool trusted;
    bool preferencesFlag;
    bool showsPreferences;
    bool prompts;
};

class AppDelegateEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(AppDelegateEntry, ShowsPreferencesAndPromptsAsThePolicySays) {
    const EntryCase& c = GetParam();
    sim::SimOptions options;
    options.trusted = c.trusted;
    ShellDesktop t(options);
    t.ui.launchEvent = c.event;
    std::vector<std::string> arguments;
    // The flag is placed after another argument, so it has to be found anywhere in the list.
    if (c.preferencesFlag) arguments = {"-v", "--preferences"};
    t.launch(arguments);

    EXPECT_EQ(t.delegate->hasPreferencesWindow(), c.showsPreferences);
    // A prompt is counted once when expected and never otherwise.
    EXPECT_EQ(t.desktop.permissionPrompts(), c.prompts ? 1 : 0);
    if (c.showsPreferences) {
        auto key = t.desktop.keyWindow();
        ASSERT_TRUE(key);
        EXPECT_EQ(key->title(), "Trevlin Preferences");
        // Showing the window starts the launch hop. When nothing is shown, the hop stays pending.
        EXPECT_EQ(t.delegate->state().launchHop().kind, LaunchHop::Kind::playing);
    } else {
        EXPECT_EQ(t.delegate->state().launchHop(), LaunchHop::pending());
    }
}

// Per the table below: a user launch always shows Preferences and prompts only when untrusted. A
// login-item launch stays silent unless --preferences is passed, and an unknown source stays
// silent.
constexpr LaunchEvent userLaunch{LaunchEvent::openApplication, std::nullopt};
constexpr LaunchEvent loginLaunch{LaunchEvent::openApplication, LaunchEvent::launchedAsLoginItem};
// Some other event with the login item's code: not an open-application event, so the user's.
constexpr LaunchEvent otherEvent{0x72617070, LaunchEvent::launchedAsLoginItem};

// The name lambda gives each instance its case name in the test output.
INSTANTIATE_TEST_SUITE_P(
    Launches, AppDelegateEntry,
    ::testing::Values(EntryCase{"user", userLaunch, true, false, true, false},
                      EntryCase{"userUntrusted", userLaunch, false, false, true, true},
                      EntryCase{"loginUntrusted", loginLaunch, false, false, false, false},
                      EntryCase{"loginWithFlag", loginLaunch, false, true, true, true},
                      EntryCase{"unknown", std::nullopt, false, false, false, false},
                      EntryCase{"otherEvent", otherEvent, true, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An untrusted launch of unknown source shows nothing. The first reopen then shows Preferences,
// prompts once and starts the hop. A second reopen, made after trust is granted and another app's
// window took focus, brings the same window to the front. It does not prompt again or replay the
// hop, and the window is created only once.
TEST(AppDelegateEntry, ReopenBringsTheSameWindowBackAndPlaysTheHopOnce) {
    sim::SimOptions options;
    options.trusted = false;
    ShellDesktop t(options);
    t.launch(); // unknown source: silent
    EXPECT_FALSE(t.delegate->hasPreferencesWindow());

    EXPECT_FALSE(t.delegate->applicationShouldHandleReopen(false));
    EXPECT_EQ(t.desktop.permissionPrompts(), 1);
    const LaunchHop firstHop = t.delegate->state().launchHop();
    EXPECT_EQ(firstHop.kind, LaunchHop::Kind::playing);
    t.desktop.launch("Safari").window("GitHub").focus();
    t.desktop.settle();

    t.desktop.setTrusted(true);
    t.delegate->applicationShouldHandleReopen(true);
    EXPECT_EQ(t.desktop.permissionPrompts(), 1); // trusted now: no prompt
    EXPECT_EQ(std::count(t.trace.begin(), t.trace.end(), "window Trevlin Preferences"), 1);
    ASSERT_TRUE(t.desktop.keyWindow());
    EXPECT_EQ(t.desktop.keyWindow()->title(), "Trevlin Preferences");
    EXPECT_EQ(t.delegate->state().launchHop(), firstHop);
}

// With the icon preference off, no status item exists. Writing the preference takes effect once
// the queue settles, and a newly created item already carries the current untrusted warning.
TEST(AppDelegateStatusItem, FollowsThePreferenceAtOnceWithTheCurrentWarning) {
    sim::SimOptions options;
    options.trusted = false;
    ShellDesktop t(options);
    SettingKeys::showMenuBarIcon.write(*t.domain(), false);
    t.launch();
    EXPECT_EQ(t.delegate->statusItem(), nullptr);

    SettingKeys::showMenuBarIcon.write(*t.domain(), true);
    t.desktop.settle();
    StatusItem* item = t.delegate->statusItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->alert(), MenuBarAlert::tapProblem);
    EXPECT_EQ(item->toolTip(), "Trevlin needs the Accessibility permission");
    EXPECT_EQ(item->warningItem().title, "Trevlin needs the Accessibility permission\u2026");
    EXPECT_FALSE(item->warningItem().isHidden);
    EXPECT_FALSE(item->warningSeparator().isHidden);

    // Switching the preference off again removes the item exactly once.
    SettingKeys::showMenuBarIcon.write(*t.domain(), false);
    t.desktop.settle();
    EXPECT_EQ(t.delegate->statusItem(), nullptr);
    EXPECT_EQ(std::count(t.trace.begin(), t.trace.end(), "status item removed"), 1);
    // Without an item the status refresh has nothing to do.
    t.delegate->updateStatusItem();
}

// Separators are written as "-" so the whole layout compares as one list. For a trusted launch the
// warning row and its separator are hidden, and Preferences and Quit carry their key equivalents.
TEST(AppDelegateStatusItem, HasTheMenuOfTheMenuBarItem) {
    ShellDesktop t;
    t.launch();
    StatusItem* item = t.delegate->statusItem();
    ASSERT_NE(item, nullptr);
    std::vector<std::string> titles;
    for (const auto& entry : item->menu().items)
        titles.push_back(entry.isSeparator ? "-" : entry.title);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"About Trevlin\u2026", "Check for Updates\u2026",
                                        "Report an Issue\u2026", "-", "", "-", "Preferences\u2026",
                                        "Pause Keyboard Shortcuts", "-", "Quit Trevlin"}));
    EXPECT_TRUE(item->warningItem().isHidden);
    EXPECT_TRUE(item->warningSeparator().isHidden);
    EXPECT_EQ(item->menu().items[StatusItem::preferencesIndex].keyEquivalent,
              (KeyEquivalent{",", false}));
    EXPECT_EQ(item->menu().items[StatusItem::quitIndex].keyEquivalent, (KeyEquivalent{"q", false}));
    EXPECT_EQ(item->imageDescription(), "Trevlin");
}

// Command-Tab is held for 0.2 s of simulated time, and the switcher must be open before pausing.
// Pausing closes it and hides the panel. It also hands the three hotkeys back to the system, so
// releasing Command afterwards switches nothing.
TEST(AppDelegatePause, ClosesTheSwitcherAndHandsCommandTabBackUntilResumed) {
    ShellDesktop t;
    t.launch();
    auto safari = t.desktop.launch("Safari");
    safari.window("GitHub").focus();
    safari.window("Docs").focus();
    t.desktop.settle();
    t.desktop.hold(ModifierKey::leftCommand).press(keys::tab);
    t.desktop.advance(0.2);
    ASSERT_TRUE(t.delegate->controller().mode());

    t.delegate->perform(MenuAction::togglePause);
    EXPECT_FALSE(t.delegate->controller().mode());
    EXPECT_FALSE(t.panelWindow.visible());
    t.desktop.release(ModifierKey::leftCommand);
    t.desktop.settle();
    EXPECT_EQ(t.disabledHotKeys(), "");
    EXPECT_TRUE(t.delegate->statusItem()->pauseItem().isChecked);
    EXPECT_TRUE(t.systemTakesCommandTab());
    EXPECT_EQ(t.desktop.keyWindow()->title(), "Docs"); // Trevlin switched nothing

    // Resuming claims 1, 2 and 6 again and unchecks the pause item.
    t.delegate->perform(MenuAction::togglePause);
    EXPECT_EQ(t.disabledHotKeys(), "1 2 6");
    EXPECT_FALSE(t.delegate->statusItem()->pauseItem().isChecked);
    EXPECT_FALSE(t.systemTakesCommandTab());
    EXPECT_EQ(t.desktop.keyWindow()->title(), "GitHub");
}

// After the tap is destroyed, resuming has no working tap, so the keys stay with the system.
TEST(AppDelegatePause, StaysOffWhileTheTapIsMissing) {
    ShellDesktop t;
    t.launch();
    t.delegate->togglePause();
    t.delegate->apply({TapAction::destroyTap});
    t.delegate->togglePause(); // resumed, but without a tap nothing is claimed
    EXPECT_EQ(t.disabledHotKeys(), "");
}

// Asking for Report an Issue twice adds one window entry to the trace, and that window ends up key
// with this app frontmost. The copy action leaves no trace entry.
TEST(AppDelegateMenu, CarriesOutTheMenuActions) {
    ShellDesktop t;
    t.launch();
    t.trace.clear();
    t.delegate->perform(MenuAction::showAbout);
    t.delegate->perform(MenuAction::checkForUpdates);
    t.delegate->perform(MenuAction::showReportIssue);
    t.delegate->perform(MenuAction::showReportIssue);
    t.delegate->perform(MenuAction::copy); // the first responder's, not the delegate's
    t.delegate->perform(MenuAction::terminate);
    EXPECT_EQ(t.trace,
              (Trace{"about panel", "updates check", "window Report an Issue", "terminate"}));
    ASSERT_TRUE(t.desktop.keyWindow());
    EXPECT_EQ(t.desktop.keyWindow()->title(), "Report an Issue");
    EXPECT_TRUE(t.desktop.own().isFrontmost());
}

// The hop after a completed switch runs on the main queue, so the count rises only after settle.
// With an alert set, the next switch plays no hop.
TEST(AppDelegateMenu, HopsAfterASwitchButNotUnderAWarning) {
    ShellDesktop t;
    t.launch();
    auto safari = t.desktop.launch("Safari");
    safari.window("GitHub").focus();
    safari.window("Docs").focus();
    t.desktop.settle();
    t.desktop.hold(ModifierKey::leftCommand).press(keys::tab).release(ModifierKey::leftCommand);
    EXPECT_EQ(t.delegate->statusItem()->hops(), 0); // played later, on the main queue
    t.desktop.settle();
    EXPECT_EQ(t.delegate->statusItem()->hops(), 1);

    t.delegate->statusItem()->setAlert(MenuBarAlert::tapProblem, "x");
    t.desktop.hold(ModifierKey::leftCommand).press(keys::tab).release(ModifierKey::leftCommand);
    t.desktop.settle();
    EXPECT_EQ(t.delegate->statusItem()->hops(), 1);
}

// A fresh desktop is built for each signal. Every one must give back all three keys, delete the
// journal and exit exactly once with status 0.
TEST(AppDelegateShutdown, SignalsRestoreTheHotKeysAndExitWithZero) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ShellDesktop t;
        t.launch();
        ASSERT_EQ(t.disabledHotKeys(), "1 2 6");
        t.signals.fire(signal);
        EXPECT_EQ(t.disabledHotKeys(), "") << signal;
        EXPECT_FALSE(std::filesystem::exists(t.journalPath())) << signal;
        EXPECT_EQ(t.exits, std::vector<int>{0}) << signal;
    }
}

// The handler was copied out before the delegate was destroyed; calling it afterwards still exits
// with 0.
TEST(AppDelegateShutdown, ASignalAfterTheDelegateIsGoneStillExits) {
    ShellDesktop t;
    t.launch();
    auto handler = t.signals.handlers.at(SIGTERM);
    t.delegate.reset();
    EXPECT_EQ(AppDelegate::shared(), nullptr);
    handler();
    EXPECT_EQ(t.exits, std::vector<int>{0});
}

// Terminating stops the update checker first and then switches 1, 2 and 6 back on, in that order.
// It also drops the health timer and deletes the journal.
TEST(AppDelegateShutdown, QuittingStopsTheTimerAndTheCheckerAndRestores) {
    ShellDesktop t;
    t.launch();
    t.trace.clear();
    t.delegate->applicationWillTerminate();
    EXPECT_EQ(t.trace, (Trace{"updates stop", "hotkey 1 on", "hotkey 2 on", "hotkey 6 on"}));
    EXPECT_FALSE(t.delegate->hasHealthTimer());
    EXPECT_FALSE(std::filesystem::exists(t.journalPath()));
    // No more health checks: a tap switched off now stays off.
    t.delegate->controller().tap().setEnabled(false);
    t.desktop.advance(5);
    EXPECT_FALSE(t.delegate->controller().tap().isEnabled());
}

} // namespace
} // namespace trevlin::testing
