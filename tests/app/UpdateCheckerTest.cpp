// The update checker on the simulated queue with a scripted HTTP port: when it checks, what it
// asks for, what it writes, what it logs and which alert it shows for each answer.
#include "updates/UpdateChecker.h"

#include "FakeHttp.h"
#include "platform/sim/SimDesktop.h"
#include "trevlin/MemoryDefaults.h"
#include "trevlin/SettingKeys.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace trevlin::testing {
namespace {

// Builds a feed body with the given build number and the version padded with spaces, which the
// expected alert messages quote as plain 2.0; the sha256 field is filled with 64 characters.
// `extra` is spliced in just before the closing brace, so it must begin with a comma, as minOS13
// and the notes_url entry do.
std::string feed(std::int64_t build, std::string extra = {}) {
    return R"({"version": " 2.0 ", "build": )" + std::to_string(build) +
           R"(, "url": "https://updates.trevlin.app/Trevlin-2.0.tar.gz", "sha256": ")" +
           std::string(64, 'a') + "\"" + extra + "}";
}

// The desktop, defaults, fake HTTP client and alert presenter outlive any checker, so when `make`
// replaces the checker inside a loop, the new one sees the same stored settings, request list and
// alert list.
class UpdateCheckerTest : public ::testing::Test {
protected:
    // By default the running build is "100" with version "1.0" on system 12.0.0. Passing
    // std::nullopt for `os` models a system without a version.
    void make(std::optional<std::string> build = "100",
              std::optional<OSVersion> os = OSVersion{12, 0, 0}) {
        UpdateCheckerOptions options;
        options.build = RunningBuild{"1.0", std::move(build)};
        options.os = os;
        checker = UpdateChecker::create(desktop.platform(), defaults, http, alerts, options);
    }

    // Converts the stored date back to seconds since the epoch so it compares directly with
    // desktop.now(). Returns nullopt when nothing is stored.
    std::optional<Seconds> lastCheck() const {
        const auto date = SettingKeys::updateLastCheck.read(defaults);
        if (!date) return std::nullopt;
        return std::chrono::duration<double>(date->time_since_epoch()).count();
    }
    // Converts double seconds to the Date's duration; duration_cast drops any fraction finer than
    // that unit.
    void setLastCheck(Seconds seconds) {
        SettingKeys::updateLastCheck.write(
            defaults, PropertyValue::Date(std::chrono::duration_cast<PropertyValue::Date::duration>(
                          std::chrono::duration<double>(seconds))));
    }
    // Matches a whole log line exactly, not a substring.
    bool logged(const std::string& line) const {
        const auto& lines = desktop.logLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Returns the buttons of the most recent alert, or an empty list when no alert was shown.
    std::vector<std::string> lastButtons() const {
        return alerts.alerts.empty() ? std::vector<std::string>{} : alerts.alerts.back().buttons;
    }

    sim::SimDesktop desktop;
    MemoryDefaults defaults;
    FakeHttpClient http;
    FakeAlertPresenter alerts;
    std::shared_ptr<UpdateChecker> checker;
};

// The first check comes 45 s after start. After that, each hourly tick checks only if a full day
// has passed since the recorded start of the last check.
TEST_F(UpdateCheckerTest, FirstCheckAfter45SecondsThenTheHourlyTimerChecksOnceADay) {
    make();
    checker->start();
    EXPECT_TRUE(checker->hasTimer());
    // 44.9 s sends nothing; the next 0.1 s lands exactly on 45 s.
    desktop.advance(44.9);
    EXPECT_TRUE(http.requests.empty());
    desktop.advance(0.1);
    ASSERT_EQ(http.requests.size(), 1u);

    // One GET of the feed, within 15 s, redirects only to the feed's hosts; the start time is
    // written before any answer.
    const HttpRequest& request = http.requests[0];
    EXPECT_EQ(request.method, HttpRequest::Method::get);
    EXPECT_EQ(request.url, "https://updates.trevlin.app/latest.json");
    EXPECT_EQ(request.timeout, 15);
    EXPECT_EQ(request.redirectHosts,
              (std::vector<std::string>{"updates.trevlin.app", "trevlin.app"}));
    // The recorded time equals the moment of the request, so the date is written when the request
    // goes out, not when the answer arrives.
    const Seconds started = desktop.now();
    EXPECT_EQ(lastCheck(), started);
    EXPECT_TRUE(checker->inFlight());

    // A failure clears inFlight. An automatic check only logs it.
    http.fail(HttpError::timedOut);
    EXPECT_FALSE(checker->inFlight());
    EXPECT_TRUE(logged("Trevlin: update check failed: The request timed out."));
    EXPECT_TRUE(alerts.alerts.empty()) << "a background failure is silent";

    // The hourly ticks find the day not over, until it is: the tick at 24 h comes 45 s too
    // early, the one at 25 h checks.
    desktop.advance(86400 - 45 + 1);
    // The request went out at 45 s, so after advancing 86356 s more the clock reads 86401 s. The
    // 24 h tick at 86400 s came 86355 s after the check, 45 s short of a day.
    EXPECT_EQ(http.requests.size(), 1u);
    // The tick at 90000 s falls more than a day after the check, so it sends the second request.
    desktop.advance(3600);
    EXPECT_EQ(http.requests.size(), 2u);
    EXPECT_GE(*lastCheck(), started + 86400);
}

// A check recorded an hour before start suppresses the 45 s check and every hourly tick for five
// hours. A date in the future is then treated as a clock set back, so the next tick checks.
TEST_F(UpdateCheckerTest, ARecentCheckIsNotRepeatedAndAClockSetBackChecksAgain) {
    make();
    setLastCheck(desktop.now() - 3600);
    checker->start();
    desktop.advance(3600 * 5);
    EXPECT_TRUE(http.requests.empty());

    setLastCheck(desktop.now() + 7200); // the clock went back since
    desktop.advance(3600);
    EXPECT_EQ(http.requests.size(), 1u);
}

// For each of these three build strings, start arms no timer, sends nothing over three days and
// writes no date. The manual check after the loop runs on the last checker, built with "", and
// compares against 0, so feed build 1 counts as newer.
TEST_F(UpdateCheckerTest, WithoutABuildNumberNothingRunsButAManualCheckComparesWithZero) {
    for (const std::optional<std::string>& build :
         {std::optional<std::string>(), std::optional<std::string>("1.0"),
          std::optional<std::string>("")}) {
        http.requests.clear();
        make(build);
        checker->start();
        EXPECT_FALSE(checker->hasTimer());
        desktop.advance(3 * 86400);
        EXPECT_TRUE(http.requests.empty());
        EXPECT_EQ(lastCheck(), std::nullopt);
    }
    checker->check(true);
    http.answer(200, feed(1));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "Trevlin 2.0 is available (you have 1.0).");
    EXPECT_EQ(lastButtons(), (std::vector<std::string>{"Download", "Later"}));
}

// Each row sets the feed build and any extra field, the system version, the skipped build and
// whether the check is manual. It gives the expected message, or none when no alert should appear,
// and the buttons.
TEST_F(UpdateCheckerTest, ThePromptFollowsTheBuildTheSystemAndTheSkippedBuild) {
    struct Case {
        std::int64_t feedBuild;
        std::string extra;
        std::optional<OSVersion> os;
        std::optional<std::int64_t> skipped;
        bool manual;
        std::optional<std::string> message; // nothing: no alert
        std::vector<std::string> buttons;
    };
    const std::vector<std::string> offer{"Download", "Later", "Skip This Version"};
    const std::vector<std::string> offerNoSkip{"Download", "Later"};
    const std::vector<std::string> ok{"OK"};
    const std::string available = "Trevlin 2.0 is available (you have 1.0).";
    const std::string upToDate = "Trevlin is up to date (1.0).";
    const std::string needsOS = "Trevlin 2.0 is available, but it needs macOS 13.0 or later.";
    const std::string minOS13 = R"(, "min_os": "13.0")";
    const OSVersion os12{12, 0, 0};
    // Against running build 100, an automatic check stays silent unless the feed is newer, fits
    // the system and is not skipped; a manual check always answers. Example: feed 101 skipped as
    // 101 is silent when automatic, offered without Skip when manual, and feed 102 passes the
    // skip.
    const Case cases[] = {
        {101, "", os12, std::nullopt, false, available, offer},
        {101, "", os12, std::nullopt, true, available, offerNoSkip},
        {100, "", os12, std::nullopt, false, std::nullopt, {}},
        {100, "", os12, std::nullopt, true, upToDate, ok},
        {99, "", os12, std::nullopt, true, upToDate, ok},
        {101, minOS13, os12, std::nullopt, false, std::nullopt, {}},
        {101, minOS13, os12, std::nullopt, true, needsOS, ok},
        {101, minOS13, OSVersion{13, 0, 0}, std::nullopt, false, available, offer},
        // A system without a version (a rolling release) is taken as new enough.
        {101, minOS13, std::nullopt, std::nullopt, false, available, offer},
        {101, "", os12, 101, false, std::nullopt, {}},
        {101, "", os12, 101, true, available, offerNoSkip},
        {102, "", os12, 101, false, available, offer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.feedBuild) + c.extra + (c.manual ? " manual" : " auto"));
        alerts.alerts.clear();
        // The skipped build is written before the checker is made and checks, so each row starts
        // from its own skip state.
        SettingKeys::updateSkippedBuild.write(defaults, c.skipped);
        make("100", c.os);
        checker->check(c.manual);
        http.answer(200, feed(c.feedBuild, c.extra));
        if (!c.message) {
            EXPECT_TRUE(alerts.alerts.empty());
            continue;
        }
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].message, *c.message);
        EXPECT_EQ(alerts.alerts[0].buttons, c.buttons);
    }
}

// Every failure, whether transport, invalid feed or non-200 status, adds exactly one log line.
// Only a manual check alerts, and a failed manual check stores no date, while an automatic one has
// already stored it.
TEST_F(UpdateCheckerTest, EachFailureIsLoggedExactlyAndOnlyAManualCheckSaysSo) {
    struct Case {
        std::function<void(FakeHttpClient&)> answer;
        std::string line;
    };
    const Case cases[] = {
        {[](FakeHttpClient& h) { h.fail(HttpError::insecureConnection); },
         "Trevlin: update check failed: A secure connection to the server could not be made."},
        {[](FakeHttpClient& h) { h.fail(HttpError::redirectRefused); },
         "Trevlin: update check failed: The server redirected to a location that is not "
         "allowed."},
        {[](FakeHttpClient& h) { h.answer(200, "{not json"); },
         "Trevlin: update feed was not valid"},
        {[](FakeHttpClient& h) { h.answer(200, ""); }, "Trevlin: update feed was not valid"},
        {[](FakeHttpClient& h) {
             // A feed carrying this notes_url entry is rejected as a whole, even though the rest
             // is valid.
             h.answer(200, feed(101, R"(, "notes_url": "https://evil.example/notes")"));
         },
         "Trevlin: update feed was not valid"},
        // A valid document that arrived cut off at the size limit is still not the feed.
        {[](FakeHttpClient& h) { h.answer(200, feed(101), /*truncated=*/true); },
         "Trevlin: update feed was not valid"},
        {[](FakeHttpClient& h) { h.answer(500, feed(101)); },
         "Trevlin: update check got HTTP status 500"},
        {[](FakeHttpClient& h) { h.answer(304); }, "Trevlin: update check got HTTP status 304"},
    };
    make();
    for (const Case& c : cases) {
        for (bool manual : {false, true}) {
            SCOPED_TRACE(c.line + (manual ? " manual" : " auto"));
            alerts.alerts.clear();
            // Clearing the date and moving the clock one second per round makes the date checks
            // below see only this round's write.
            defaults.remove("updateLastCheck");
            desktop.advance(1);
            const std::size_t linesBefore = desktop.logLines().size();
            checker->check(manual);
            c.answer(http);
            ASSERT_EQ(desktop.logLines().size(), linesBefore + 1);
            EXPECT_EQ(desktop.logLines().back(), c.line);
            if (manual) {
                ASSERT_EQ(alerts.alerts.size(), 1u);
                EXPECT_EQ(alerts.alerts[0].message, "Couldn't check for updates. Try again later.");
                EXPECT_EQ(alerts.alerts[0].buttons, std::vector<std::string>{"OK"});
                EXPECT_EQ(lastCheck(), std::nullopt) << "a failed manual check records nothing";
            } else {
                EXPECT_TRUE(alerts.alerts.empty());
                EXPECT_EQ(lastCheck(), desktop.now()) << "written before the request";
            }
        }
    }
}

// A manual check writes its time only once a valid feed arrives, so the stored value is the
// answer's time, 3 s after the request.
TEST_F(UpdateCheckerTest, AManualCheckRecordsItsTimeOnlyWithAValidFeed) {
    make();
    checker->check(true);
    EXPECT_EQ(lastCheck(), std::nullopt);
    desktop.advance(3);
    http.answer(200, feed(100));
    EXPECT_EQ(lastCheck(), desktop.now());
}

// While the automatic request is pending, both further checks add no request. Its answer of build
// 100 equals the running build, so nothing is shown. A manual check after it sends the second
// request.
TEST_F(UpdateCheckerTest, OneRequestAtATimeAndAManualCheckMeanwhileIsDropped) {
    make();
    checker->start();
    desktop.advance(45);
    ASSERT_EQ(http.requests.size(), 1u);
    checker->check(true);
    checker->check(false);
    EXPECT_EQ(http.requests.size(), 1u);
    http.answer(200, feed(100));
    EXPECT_TRUE(alerts.alerts.empty()) << "the dropped manual check shows nothing";
    checker->check(true);
    EXPECT_EQ(http.requests.size(), 2u);
}

// alerts.button scripts which button index the presenter returns. Index 0 opens the download URL,
// 1 does nothing, and 2 stores feed build 101 as skipped.
TEST_F(UpdateCheckerTest, TheButtonsDownloadOrSkipTheBuild) {
    make();
    alerts.button = 0; // Download
    checker->check(false);
    http.answer(200, feed(101));
    EXPECT_EQ(desktop.openedURLs(),
              std::vector<std::string>{"https://updates.trevlin.app/Trevlin-2.0.tar.gz"});
    EXPECT_EQ(SettingKeys::updateSkippedBuild.read(defaults), std::nullopt);

    alerts.button = 1; // Later
    checker->check(false);
    http.answer(200, feed(101));
    EXPECT_EQ(desktop.openedURLs().size(), 1u);
    EXPECT_EQ(SettingKeys::updateSkippedBuild.read(defaults), std::nullopt);

    alerts.button = 2; // Skip This Version
    checker->check(false);
    http.answer(200, feed(101));
    EXPECT_EQ(SettingKeys::updateSkippedBuild.read(defaults), 101);
    EXPECT_EQ(desktop.openedURLs().size(), 1u);

    // A manual alert has no third button: an index 2 answer (out of range) changes nothing.
    SettingKeys::updateSkippedBuild.write(defaults, std::nullopt);
    // The manual alert has only two buttons, so the scripted index 2 leaves the skipped build
    // unset.
    checker->check(true);
    http.answer(200, feed(101));
    EXPECT_EQ(SettingKeys::updateSkippedBuild.read(defaults), std::nullopt);
}

// With the checker released before its answer arrives, the late answer shows no alert, and a day
// of virtual time sends no further request.
TEST_F(UpdateCheckerTest, ACheckerGoneBeforeItsAnswerDoesNothing) {
    make();
    checker->start();
    checker->check(true);
    checker.reset();
    http.answer(200, feed(101));
    desktop.advance(86400);
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(http.requests.size(), 1u);
}

} // namespace
} // namespace trevlin::testing
