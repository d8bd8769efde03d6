// The trevlin program as a person meets it, on a private Xvfb with openbox and real windows: the
// switcher never takes the focus and activates the chosen window on release; openbox's own
// Alt-Tab is off while trevlin runs and comes back however trevlin ends; the status menu and a
// second launch bring up the preferences.
#include "qt/HttpsTestServer.h"
#include "support/RunningTrevlin.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace trevlin::ui {
namespace {

using testing::RunningTrevlin;
namespace key = testing::keycode;

// Gives back the started program, or null; a null only counts as a test failure when a display was
// available, so a machine without Xvfb or openbox just skips.
std::unique_ptr<RunningTrevlin> startOrSkip(const RunningTrevlin::Options& options,
                                            std::string& why) {
    bool noDisplay = false;
    auto t = RunningTrevlin::start(options, why, noDisplay);
    // start sets noDisplay when the session itself could not be brought up; any other refusal is a
    // real failure and `why` says what went wrong.
    if (!t && !noDisplay) ADD_FAILURE() << why;
    return t;
}

// Declares `why` in the caller's scope, so it can be used once per test body; a skip is only
// issued when startOrSkip did not already record a failure.
#define START_OR_SKIP(name, options)                                                             \
    std::string why;                                                                             \
    auto name = startOrSkip(options, why);                                                       \
    if (!name) {                                                                                 \
        if (!::testing::Test::HasFailure()) GTEST_SKIP() << why;                                 \
        return;                                                                                  \
    }

// The panel is told apart from trevlin's other override-redirect windows, such as the status menu,
// by being wider than 100.
bool isPanel(const RunningTrevlin::OwnWindow& w) { return w.overrideRedirect && w.width > 100; }

TEST(RunningProgram, TheSwitcherLeavesTheFocusAloneAndActivatesTheChoiceOnRelease) {
    START_OR_SKIP(t, RunningTrevlin::Options{});
    // The active and focused windows are recorded first so the held panel can be shown to change
    // neither.
    const xcb_window_t before = t->activeWindow();
    ASSERT_EQ(t->activeName(), "three");
    const xcb_window_t focusBefore = t->focusWindow();

    // Held: the panel shows over the active window, which keeps the focus.
    t->press(key::leftAlt);
    t->tap(key::tab);
    // The second argument is the wait's limit, longer than the default here because the first
    // panel of a run may take longer to map.
    const bool shown = RunningTrevlin::waitUntil(
        [&] { return t->mappedOwnWindow(isPanel).has_value(); }, 5);
    ASSERT_TRUE(shown) << "no panel; trevlin's log:\n" << t->log();
    EXPECT_EQ(t->activeWindow(), before);
    EXPECT_EQ(t->focusWindow(), focusBefore);
    t->release(key::leftAlt);
    // Windows are expected in the recent order three, two, one, so one Tab from "three" picks
    // "two" on release.
    EXPECT_TRUE(RunningTrevlin::waitUntil([&] { return t->activeName() == "two"; }))
        << "active: " << t->activeName();
    // Release must also unmap the panel, not only switch.
    EXPECT_TRUE(RunningTrevlin::waitUntil([&] { return !t->mappedOwnWindow(isPanel); }));

    // Quick: straight back to the one before.
    t->press(key::leftAlt);
    // "two" is now the most recent, so a single press, tap and release lands on "three" again.
    t->tap(key::tab);
    t->release(key::leftAlt);
    EXPECT_TRUE(RunningTrevlin::waitUntil([&] { return t->activeName() == "three"; }))
        << "active: " << t->activeName();

    // Typed: the window whose title matches, however far down the list.
    t->press(key::leftAlt);
    t->tap(key::tab);
    ASSERT_TRUE(RunningTrevlin::waitUntil([&] { return t->mappedOwnWindow(isPanel).has_value(); }));
    // The typed letters filter by title; "one" is the only window expected to match "alp".
    t->type("alp");
    // Makes sure the X server has delivered the typed keys before the release that commits the
    // choice.
    t->sync();
    t->release(key::leftAlt);
    EXPECT_TRUE(RunningTrevlin::waitUntil([&] { return t->activeName() == "one"; }))
        << "active: " << t->activeName() << "\n" << t->log();
}

TEST(RunningProgram, FastSearchOnTheRightAltKeySwitchesToTheTypedWindow) {
    RunningTrevlin::Options options;
    // The setting name "rightCommand" is the one this test presses as right Alt.
    options.settings = R"({"fastSearchKeys": ["rightCommand"]})";
    START_OR_SKIP(t, options);
    ASSERT_EQ(t->activeName(), "three");
    // After a switch with the recent switcher, as in a day's use.
    t->press(key::leftAlt);
    t->tap(key::tab);
    t->release(key::leftAlt);
    ASSERT_TRUE(RunningTrevlin::waitUntil([&] { return t->activeName() == "two"; }));
    // Lets the earlier switch settle so the fast-search key is not taken as part of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    t->press(testing::keycode::rightAlt);
    // A person's pause between the key and the letters: the letters come once it is armed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // From "two", typing "char" must reach "three", found by title rather than by recent order.
    t->type("char");
    t->sync();
    EXPECT_TRUE(RunningTrevlin::waitUntil([&] { return t->mappedOwnWindow(isPanel).has_value(); }))
        << "no panel";
    t->release(testing::keycode::rightAlt);
    EXPECT_TRUE(RunningTrevlin::waitUntil([&] { return t->activeName() == "three"; }))
        << "active: " << t->activeName() << "\n" << t->log();
}

// The user's own Alt-Tab binding, unusual on purpose: CR LF, tabs, a comment, an option.
std::string customRc() {
    // The stock openbox configuration is the starting point; if the file cannot be read the text
    // is empty and the A-Tab search below fails.
    std::ifstream in("/etc/xdg/openbox/rc.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string rc = text.str();
    const std::string stock = "<keybind key=\"A-Tab\">";
    const auto at = rc.find(stock);
    // An empty result tells the test there is no stock A-Tab binding to work from.
    if (at == std::string::npos) return {};
    // Only the opening tag of the first A-Tab binding is replaced: a full Mod1-Tab binding goes
    // in, and the stock binding's body then belongs to a new A-F12 binding, which must survive
    // trevlin's edit.
    rc.replace(at, stock.size(),
               "<!-- mine -->\n  <keybind key=\"Mod1-Tab\">\r\n\t<action name=\"NextWindow\">"
               "<allDesktops>yes</allDesktops></action>\n  </keybind>\n  <keybind key=\"A-F12\">");
    return rc;
}

// The four ways a run ends; after each one, rc.xml must read exactly as it did before the start.
enum class Ending { quitFromMenu, terminated, killedWatchdogRestores, killedNextLaunchRepairs };

class OpenboxAltTab : public ::testing::TestWithParam<Ending> {};

TEST_P(OpenboxAltTab, IsOffWhileTrevlinRunsAndComesBackByteForByteHoweverItEnds) {
    const std::string rc = customRc();
    ASSERT_FALSE(rc.empty()) << "openbox's system rc.xml has no A-Tab binding";
    RunningTrevlin::Options options;
    options.openboxRc = rc;
    // Only the menu ending needs a tray host for its icon.
    options.tray = GetParam() == Ending::quitFromMenu;
    START_OR_SKIP(t, options);

    // While trevlin runs, only the Mod1-Tab binding is gone; the A-F12 one next to it stays.
    const std::string whileRunning = t->openboxRcText();
    EXPECT_EQ(whileRunning.find("Mod1-Tab"), std::string::npos) << "the binding is still there";
    EXPECT_NE(whileRunning.find("A-F12"), std::string::npos) << "another binding went too";

    switch (GetParam()) {
    case Ending::quitFromMenu: {
        ASSERT_TRUE(RunningTrevlin::waitUntil([&] { return t->trayIconCentre().has_value(); }))
            << "no tray icon";
        const auto [x, y] = *t->trayIconCentre();
        t->click(x, y);
        ASSERT_TRUE(RunningTrevlin::waitUntil(
            [&] { return t->mappedOwnWindow([](auto& w) { return w.overrideRedirect; }).has_value(); }))
            << "no menu";
        t->tap(key::up); // the last item: "Quit Trevlin"
        t->tap(key::returnKey);
        // Quitting through the menu gets a longer limit, since the process has to wind down on its
        // own.
        ASSERT_TRUE(RunningTrevlin::waitUntil([&] { return !t->isRunning(); }, 10));
        break;
    }
    case Ending::terminated: {
        // terminate gives back the wait status; a clean end is a normal exit with code 0.
        const int status = t->terminate();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        break;
    }
    case Ending::killedWatchdogRestores:
        // The watchdog must be up before the kill, because restoring the file is its job in this
        // ending.
        ASSERT_TRUE(RunningTrevlin::waitUntil([&] { return !t->watchdogs().empty(); }))
            << "no watchdog";
        t->kill();
        break;
    case Ending::killedNextLaunchRepairs: {
        ASSERT_TRUE(RunningTrevlin::waitUntil([&] { return !t->watchdogs().empty(); }));
        // With every watchdog and then trevlin itself killed, rc.xml keeps the edited text, so
        // only the next launch can mend it.
        for (const pid_t watchdog : t->watchdogs())
            ::kill(watchdog, SIGKILL); // trevlin's own child: nothing else is touched
        t->kill();
        EXPECT_EQ(t->openboxRcText(), whileRunning) << "nothing is left to restore it";
        // The next launch puts back what the dead one left, then takes the chord itself.
        std::string error;
        // The relaunch repairs the file and then removes the binding again, which the next line
        // checks.
        ASSERT_TRUE(t->launch(error)) << error;
        EXPECT_EQ(t->openboxRcText().find("Mod1-Tab"), std::string::npos);
        EXPECT_EQ(WEXITSTATUS(t->terminate()), 0);
        break;
    }
    }
    // Whatever the ending, the file must come back equal to the custom text, with its CR LF, tabs
    // and comment kept.
    EXPECT_TRUE(RunningTrevlin::waitUntil([&] { return t->openboxRcText() == rc; }, 3))
        << "rc.xml now:\n" << t->openboxRcText();
    // altTabFree false means openbox holds the Alt-Tab chord again after reloading.
    EXPECT_TRUE(RunningTrevlin::waitUntil([&] { return !t->altTabFree(); }, 3))
        << "openbox did not take Alt-Tab back";
}

// The empty first argument leaves the suite without a prefix; the lambda gives each ending its
// test name.
INSTANTIATE_TEST_SUITE_P(, OpenboxAltTab,
                         ::testing::Values(Ending::quitFromMenu, Ending::terminated,
                                           Ending::killedWatchdogRestores,
                                           Ending::killedNextLaunchRepairs),
                         [](const auto& info) {
                             switch (info.param) {
                             case Ending::quitFromMenu: return "QuitFromTheMenu";
                             case Ending::terminated: return "Terminated";
                             case Ending::killedWatchdogRestores: return "KilledWatchdogRestores";
                             case Ending::killedNextLaunchRepairs: return "KilledNextLaunchRepairs";
                             }
                             return "";
                         });

/// Opens the status menu by a click on the tray icon and chooses the item `downs` rows down.
void chooseFromStatusMenu(RunningTrevlin& t, int downs) {
    // The tray icon may appear some time after launch, so the helper waits for it before clicking.
    ASSERT_TRUE(RunningTrevlin::waitUntil([&] { return t.trayIconCentre().has_value(); }))
        << "no tray icon";
    const auto [x, y] = *t.trayIconCentre();
    t.click(x, y);
    // The menu shows as an override-redirect window; its arrival means keys now go to it.
    ASSERT_TRUE(RunningTrevlin::waitUntil(
        [&] { return t.mappedOwnWindow([](auto& w) { return w.overrideRedirect; }).has_value(); }))
        << "no menu";
    // Each Down moves one row from the menu's first state; with downs equal to the row constants
    // below, Return picks that row.
    for (int i = 0; i < downs; ++i)
        t.tap(key::down);
    t.tap(key::returnKey);
    // A failed ASSERT here only leaves this helper; the caller's later waits then fail on their
    // own.
    t.sync();
}

// The status menu's rows, from the top.
constexpr int checkForUpdatesRow = 2, reportAnIssueRow = 3, preferencesRow = 4;

// Override-redirect windows such as the panel and the menu never match, even with the same title.
bool titled(const RunningTrevlin::OwnWindow& w, const std::string& title) {
    return !w.overrideRedirect && w.title == title;
}

TEST(RunningProgram, PreferencesOpenFromTheStatusMenuAndASecondLaunchBringsThemToTheFront) {
    RunningTrevlin::Options options;
    options.tray = true;
    START_OR_SKIP(t, options);
    const auto preferences = [&] {
        return t->mappedOwnWindow([](auto& w) { return titled(w, "Trevlin Preferences"); });
    };
    // The preferences are closed at start, so the window found later comes from the menu choice.
    ASSERT_FALSE(preferences().has_value());
    chooseFromStatusMenu(*t, preferencesRow);
    ASSERT_TRUE(RunningTrevlin::waitUntil([&] { return preferences().has_value(); }))
        << "no preferences window; trevlin's log:\n" << t->log();

    // Behind another window, then launched again: in front.
    t->activate("two");
    ASSERT_TRUE(RunningTrevlin::waitUntil([&] { return t->activeName() == "two"; }));
    // launchAgain returns the exit code of the second process, which is expected to hand over to
    // the first and end with 0.
    EXPECT_EQ(t->launchAgain(), 0);
    EXPECT_TRUE(RunningTrevlin::waitUntil([&] {
        return preferences() && t->activeWindow() == preferences()->id;
    })) << "active: " << t->activeWindow();
    // The first instance must still be running; the second launch only raised its window.
    EXPECT_TRUE(t->isRunning());
}

class UpdatesAndReports : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        server = testing::HttpsTestServer::start(error);
        // Without a local HTTPS server the fixture skips, and TearDown still runs on an empty
        // path.
        if (!server) GTEST_SKIP() << error;
        // The process id in the name keeps parallel test programs from sharing one CA file.
        ca = std::filesystem::temp_directory_path() /
             ("trevlin-test-ca-" + std::to_string(::getpid()) + ".pem");
        std::ofstream(ca) << server->caPem();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(ca, ignored);
    }
    RunningTrevlin::Options options() const {
        RunningTrevlin::Options o;
        o.tray = true;
        // The feed points at the local server; TREVLIN_EXTRA_CA_FILE lets trevlin accept the
        // server's certificate.
        o.environment = {{"TREVLIN_UPDATE_FEED_URL", server->url("/feed?build=999&version=9.9")},
                         {"TREVLIN_EXTRA_CA_FILE", ca.string()}};
        return o;
    }
    std::unique_ptr<testing::HttpsTestServer> server;
    std::filesystem::path ca;
};

TEST_F(UpdatesAndReports, CheckForUpdatesShowsTheAlertOfANewerBuild) {
    START_OR_SKIP(t, options());
    chooseFromStatusMenu(*t, checkForUpdatesRow);
    EXPECT_TRUE(RunningTrevlin::waitUntil(
        [&] { return t->mappedOwnWindow([](auto& w) { return titled(w, "Trevlin"); }).has_value(); }, 20))
        << "no alert; trevlin's log:\n" << t->log();
    // One menu choice must make exactly one feed request.
    EXPECT_EQ(server->requestsTo("/feed").size(), 1u);
}

TEST_F(UpdatesAndReports, AReportTypedIntoTheFormArrivesWithItsMessage) {
    auto o = options();
    // The report endpoint override, where the report model reads it.
    o.settings = nlohmann::json{{"TrevlinReportURL", server->url("/report")}}.dump();
    START_OR_SKIP(t, o);
    chooseFromStatusMenu(*t, reportAnIssueRow);
    const auto form = [&] {
        return t->mappedOwnWindow([](auto& w) { return titled(w, "Report an Issue"); });
    };
    ASSERT_TRUE(RunningTrevlin::waitUntil([&] { return form().has_value(); }))
        << "no report form; trevlin's log:\n" << t->log();
    // Typing only reaches the form once it is the active window.
    ASSERT_TRUE(RunningTrevlin::waitUntil([&] { return t->activeWindow() == form()->id; }))
        << "the form is not in front";
    t->type("the panel stays open after release");
    // Ctrl+Return sends the form.
    t->press(key::leftControl);
    t->tap(key::returnKey);
    t->release(key::leftControl);
    ASSERT_TRUE(RunningTrevlin::waitUntil([&] { return !server->requestsTo("/report").empty(); },
                                          20))
        << "nothing arrived; trevlin's log:\n" << t->log();
    const auto report = server->requestsTo("/report").front();
    EXPECT_EQ(report.method, "POST");
    EXPECT_EQ(report.header("Content-Type"), "application/json");
    // Parsing without exceptions turns a body that is not JSON into a discarded value, which the
    // is_object check then reports.
    const auto body = nlohmann::json::parse(report.body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << report.body;
    // A body without "message" yields the empty default and fails with the body shown.
    EXPECT_EQ(body.value("message", ""), "the panel stays open after release") << report.body;
}

} // namespace
} // namespace trevlin::ui
