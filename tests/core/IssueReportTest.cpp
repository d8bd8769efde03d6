// Issue report: address plausibility, endpoint choice, draft validation and payload, environment,
// outcomes, messages and the send cooldown.
#include "trevlin/IssueReport.h"

#include "trevlin/IssueReportCooldown.h"
#include "trevlin/IssueReportDraft.h"
#include "trevlin/IssueReportEnvironment.h"
#include "trevlin/IssueReportOutcome.h"
#include "trevlin/IssueReportPayload.h"
#include "trevlin/IssueReportProblem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace trevlin {
namespace {

std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

const std::string emoji = "\xF0\x9F\x90\x9B"; // U+1F41B, two UTF-16 units
const std::string eAcute = "e\xCC\x81";       // e + combining acute: one character

TEST(IssueReport, PlausibleEmail) {
    struct Case {
        std::string text;
        bool plausible;
    };
    const Case cases[] = {
        {"a@b.co", true},
        {"first.last+tag@mail.example.com", true},
        {"a@b.c", false},
        {"@b.co", false},
        {"a@b..co", false},
        {"a@.co", false},
        {"a@b.co.", false},
        {"a@bco", false},
        {"a@@b.co", false},
        {"a@b@c.co", false},
        {"ab.co", false},
        {"a b@c.co", false},
        {"a@b.co\t", false},
        {"a@b.co\xC2\xA0", false}, // no-break space
        {"a@b.\xC3\xA9\xC3\xA9", true},
        {"a@b." + eAcute, false}, // one character in two code points
        {"a@b." + eAcute + eAcute, true},
        {repeat("a", 248) + "@b.com", true},        // 254 characters
        {repeat("a", 249) + "@b.com", false},       // 255
        {repeat("\xC3\xA9", 248) + "@b.com", true}, // 254 characters in 502 bytes
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IssueReport::isPlausibleEmail(c.text), c.plausible) << c.text;
    }
}

TEST(IssueReport, Endpoint) {
    const std::string fallback(IssueReport::defaultEndpoint);
    struct Case {
        std::optional<std::string> override;
        std::string endpoint;
    };
    const Case cases[] = {
        {std::nullopt, fallback},
        {"", fallback},
        {" \n", fallback},
        {"https://staging.example.com/report", "https://staging.example.com/report"},
        {"  https://staging.example.com/report\n", "https://staging.example.com/report"},
        {"HTTPS://staging.example.com/r", "HTTPS://staging.example.com/r"},
        {"ftp://staging.example.com/report", fallback},
        {"https:///report", fallback},
        {"https:report", fallback},
        {"not a url", fallback},
        // Plain http is used as given, to any host: the override points a build at a staging
        // server, and the sender warns in the log each time a report goes unencrypted.
        {"http://localhost:8080/report", "http://localhost:8080/report"},
        {"HTTP://LocalHost/report", "HTTP://LocalHost/report"},
        {"http://[::1]:8080/report", "http://[::1]:8080/report"},
        {"http://staging.example.com/report", "http://staging.example.com/report"},
        {"http:///report", fallback},
        // Credentials in a stored setting would travel with every report.
        {"https://user:secret@staging.example.com/report", fallback},
        {"https://user@staging.example.com/report", fallback},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IssueReport::endpoint(c.override), c.endpoint) << c.override.value_or("(none)");
    }
}

TEST(IssueReport, DeploymentEndpointIsHttpsReport) {
    const std::string_view url = IssueReport::defaultEndpoint;
    EXPECT_TRUE(url.starts_with("https://"));
    EXPECT_TRUE(url.ends_with("/report"));
    EXPECT_EQ(IssueReport::endpoint(std::string(url)), url);
    EXPECT_TRUE(IssueReport::isPlausibleEmail(IssueReport::supportEmail));
}

TEST(IssueReportDraft, TrimsAndCountsUtf16Units) {
    // Unicode white space at either end goes, inner white space stays.
    const IssueReportDraft draft{"\xE3\x80\x80 \n It broke\n\nagain \xE2\x80\xA8\xC2\xA0",
                                 " \tme@example.com\n"};
    EXPECT_EQ(draft.trimmedMessage(), "It broke\n\nagain");
    EXPECT_EQ(draft.trimmedEmail(), "me@example.com");
    EXPECT_EQ(draft.messageLength(), 15u);
    EXPECT_EQ(draft.remainingCharacters(), 4985);

    EXPECT_FALSE((IssueReportDraft{"x", " \n "}).trimmedEmail());
    EXPECT_EQ((IssueReportDraft{emoji + "a" + eAcute, ""}).messageLength(), 5u);
    EXPECT_EQ((IssueReportDraft{repeat("a", 5003), ""}).remainingCharacters(), -3);
}

TEST(IssueReportDraft, Problem) {
    struct Case {
        const char* why;
        IssueReportDraft draft;
        std::optional<IssueReportProblem> problem;
    };
    const Case cases[] = {
        {"empty", {"", ""}, IssueReportProblem::emptyMessage},
        {"only white space", {"  \n\t \n", ""}, IssueReportProblem::emptyMessage},
        {"empty beats a bad address", {" ", "nope"}, IssueReportProblem::emptyMessage},
        {"5000 units", {repeat("a", 5000), ""}, std::nullopt},
        {"5000 units after trimming", {"\n " + repeat("a", 5000) + " \n", ""}, std::nullopt},
        {"5001 units", {repeat("a", 5001), ""}, IssueReportProblem::messageTooLong},
        {"emoji counts two", {repeat("a", 4999) + emoji, ""}, IssueReportProblem::messageTooLong},
        {"emoji fits", {repeat("a", 4998) + emoji, ""}, std::nullopt},
        {"too long beats a bad address",
         {repeat("a", 5001), "nope"},
         IssueReportProblem::messageTooLong},
        {"bad address", {"It broke", "me@example"}, IssueReportProblem::invalidEmail},
        {"good address", {"It broke", " me@example.com "}, std::nullopt},
        {"no address", {"It broke", "   "}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.draft.problem(), c.problem) << c.why;
    }
}

TEST(IssueReportDraft, RequestBodyHasSortedKeysAndNulls) {
    const IssueReportEnvironment environment("1.4.0", "macOS 14.2.1", std::nullopt);
    const auto body = IssueReportDraft{"  It \"broke\"\n", ""}.requestBody(environment);
    ASSERT_TRUE(std::holds_alternative<std::string>(body));
    EXPECT_EQ(std::get<std::string>(body),
              R"({"appVersion":"1.4.0","build":null,"email":null,"message":"It \"broke\"",)"
              R"("osVersion":"macOS 14.2.1"})");

    const IssueReportEnvironment withBuild("1.4.0", "macOS 14.2.1", "77");
    const auto full = IssueReportDraft{"Hi " + emoji, " me@example.com"}.requestBody(withBuild);
    ASSERT_TRUE(std::holds_alternative<std::string>(full));
    const auto decoded = nlohmann::json::parse(std::get<std::string>(full));
    EXPECT_EQ(decoded["build"], "77");
    EXPECT_EQ(decoded["email"], "me@example.com");
    EXPECT_EQ(decoded["message"], "Hi " + emoji);
    EXPECT_EQ(decoded.size(), 5u);
}

TEST(IssueReportDraft, RequestBodyRefusals) {
    const IssueReportEnvironment environment("1.4.0", "macOS 14.2", "77");
    struct Case {
        const char* why;
        IssueReportDraft draft;
        IssueReportProblem problem;
    };
    const Case cases[] = {
        {"draft problem first", {" ", ""}, IssueReportProblem::emptyMessage},
        {"bad address", {"x", "x@y"}, IssueReportProblem::invalidEmail},
        // 3000 control characters fit the length limit but escape to 18000 bytes.
        {"escaped body over 16384 bytes",
         {"a" + repeat("\x01", 3000), ""},
         IssueReportProblem::tooLarge},
        {"ill-formed UTF-8", {"broken \xC3\x28 text", ""}, IssueReportProblem::tooLarge},
    };
    for (const Case& c : cases) {
        const auto body = c.draft.requestBody(environment);
        ASSERT_TRUE(std::holds_alternative<IssueReportProblem>(body)) << c.why;
        EXPECT_EQ(std::get<IssueReportProblem>(body), c.problem) << c.why;
    }
    // The longest message of three-byte characters still fits.
    const auto body = IssueReportDraft{repeat("\xE2\x82\xAC", 5000), ""}.requestBody(environment);
    ASSERT_TRUE(std::holds_alternative<std::string>(body));
    EXPECT_LE(std::get<std::string>(body).size(), IssueReport::maxBodyBytes);
}

TEST(IssueReportEnvironment, TrimsCutsAndFillsIn) {
    const IssueReportEnvironment plain(" 1.4.0\n", "\tmacOS 14.2 ", " 77 ");
    EXPECT_EQ(plain.appVersion, "1.4.0");
    EXPECT_EQ(plain.osVersion, "macOS 14.2");
    EXPECT_EQ(plain.build, "77");

    const IssueReportEnvironment empty("  ", "", "\n");
    EXPECT_EQ(empty.appVersion, "unknown");
    EXPECT_EQ(empty.osVersion, "unknown");
    EXPECT_FALSE(empty.build);
    EXPECT_FALSE(IssueReportEnvironment("1", "2", std::nullopt).build);

    // Cut by characters, never through one.
    const IssueReportEnvironment cut(repeat(eAcute, 45), repeat("o", 90), repeat(emoji, 41));
    EXPECT_EQ(cut.appVersion, repeat(eAcute, 40));
    EXPECT_EQ(cut.osVersion, repeat("o", 80));
    EXPECT_EQ(cut.build, repeat(emoji, 40));
}

TEST(IssueReportMessages, ProblemsAndOutcomes) {
    EXPECT_EQ(message(IssueReportProblem::emptyMessage), "Describe what happened.");
    EXPECT_EQ(message(IssueReportProblem::messageTooLong),
              "Please keep the description to 5000 characters.");
    EXPECT_EQ(message(IssueReportProblem::invalidEmail),
              "That email address doesn't look right. Check it, or leave it empty.");
    EXPECT_EQ(message(IssueReportProblem::tooLarge),
              "This report is too large to send. Please shorten it, or email support@trevlin.app.");

    using Kind = IssueReportOutcome::Kind;
    struct Case {
        std::optional<int> status;
        Kind kind;
        bool retryable;
        const char* message;
    };
    const Case cases[] = {
        {std::nullopt, Kind::failed, true,
         "Your report couldn't be sent. Check your connection and try again, or email "
         "support@trevlin.app."},
        {200, Kind::sent, false, "Thanks — your report was sent."},
        {204, Kind::sent, false, "Thanks — your report was sent."},
        {299, Kind::sent, false, "Thanks — your report was sent."},
        {400, Kind::invalid, false,
         "The report couldn't be accepted. Please check it and try again, or email "
         "support@trevlin.app."},
        {413, Kind::tooLarge, false,
         "This report is too large to send. Please shorten it, or email support@trevlin.app."},
        {429, Kind::rateLimited, false,
         "Too many reports have been sent recently. Please try again later, or email "
         "support@trevlin.app."},
        {500, Kind::failed, true,
         "Your report couldn't be sent. Check your connection and try again, or email "
         "support@trevlin.app."},
        {503, Kind::failed, true,
         "Your report couldn't be sent. Check your connection and try again, or email "
         "support@trevlin.app."},
        {599, Kind::failed, true,
         "Your report couldn't be sent. Check your connection and try again, or email "
         "support@trevlin.app."},
        {404, Kind::failed, false,
         "Your report couldn't be sent. Please email support@trevlin.app."},
        {300, Kind::failed, false,
         "Your report couldn't be sent. Please email support@trevlin.app."},
        {600, Kind::failed, false,
         "Your report couldn't be sent. Please email support@trevlin.app."},
        {0, Kind::failed, false, "Your report couldn't be sent. Please email support@trevlin.app."},
    };
    for (const Case& c : cases) {
        const IssueReportOutcome outcome(c.status);
        EXPECT_EQ(outcome.kind, c.kind) << c.status.value_or(-1);
        EXPECT_EQ(outcome.retryable, c.retryable) << c.status.value_or(-1);
        EXPECT_EQ(outcome.isSent(), c.kind == Kind::sent) << c.status.value_or(-1);
        EXPECT_EQ(outcome.message(), c.message) << c.status.value_or(-1);
    }
}

namespace Cooldown = IssueReportCooldown;

TEST(IssueReportCooldown, RecentKeepsTheLastHourOldestFirst) {
    const double now = 1'700'000'000;
    const std::vector<double> sent = {now - 10, now + 50, now - 3600, now - 3599, now, now - 100};
    EXPECT_EQ(Cooldown::recent(sent, now),
              (std::vector<double>{now - 3599, now - 100, now - 10, now}));
    // A second later the oldest is an hour old and goes; the future one is still ahead.
    EXPECT_EQ(Cooldown::record(sent, now + 1),
              (std::vector<double>{now - 100, now - 10, now, now + 1}));
    // A time in the future is dropped at the next record.
    EXPECT_EQ(Cooldown::record({now + 600}, now), (std::vector<double>{now}));
}

TEST(IssueReportCooldown, Check) {
    const double now = 1'700'000'000;
    struct Case {
        const char* why;
        std::vector<double> sent;
        Cooldown::Decision decision;
    };
    const Case cases[] = {
        {"nothing sent", {}, Cooldown::Decision::allowed()},
        {"10 s ago", {now - 10}, Cooldown::Decision::wait(now + 20)},
        {"30 s ago", {now - 30}, Cooldown::Decision::allowed()},
        {"just now, unsorted", {now - 600, now, now - 900}, Cooldown::Decision::wait(now + 30)},
        {"only future sends", {now + 5}, Cooldown::Decision::allowed()},
        {"four in the hour",
         {now - 3000, now - 2000, now - 1000, now - 100},
         Cooldown::Decision::allowed()},
        // A sixth report waits until the oldest of the last five is an hour old.
        {"five in the hour",
         {now - 3000, now - 2000, now - 1000, now - 500, now - 100},
         Cooldown::Decision::wait(now + 600)},
        {"six, oldest expired",
         {now - 4000, now - 3000, now - 2000, now - 1000, now - 500, now - 100},
         Cooldown::Decision::wait(now + 600)},
        {"six in the hour",
         {now - 3500, now - 3000, now - 2000, now - 1000, now - 500, now - 100},
         Cooldown::Decision::wait(now + 600)},
        // Both bounds apply: the later one wins.
        {"five, last a moment ago",
         {now - 3590, now - 3000, now - 2000, now - 1000, now - 5},
         Cooldown::Decision::wait(now + 25)},
        {"five, hourly bound later",
         {now - 3000, now - 2500, now - 2000, now - 1000, now - 5},
         Cooldown::Decision::wait(now + 600)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cooldown::check(c.sent, now), c.decision) << c.why;
    }
}

TEST(IssueReportCooldown, Message) {
    const double now = 1'700'000'000;
    struct Case {
        double wait;
        const char* phrase;
    };
    const Case cases[] = {
        {0.5, "in a minute"}, {30, "in a minute"},    {60, "in a minute"},
        {61, "in 2 minutes"}, {600, "in 10 minutes"}, {3599, "in 60 minutes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cooldown::message(now + c.wait, now),
                  std::string("You've just sent a report. Please try again ") + c.phrase +
                      ", or email support@trevlin.app.")
            << c.wait;
    }
}

} // namespace
} // namespace trevlin
