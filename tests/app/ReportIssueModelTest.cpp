// The report form's model on the simulated queue with a scripted HTTP port: what a send posts
// and where, the outcome of every answer, the cooldown, the endpoint override, and the form's
// state along the way.
#include "report/ReportIssueModel.h"

#include "FakeHttp.h"
#include "platform/sim/SimDesktop.h"
#include "trevlin/MemoryDefaults.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace trevlin::testing {
namespace {

const std::string support = "support@trevlin.app";

// The model runs on the simulated platform with in-memory defaults and a scripted HTTP client.
// Each request waits until the test calls answer or fail, so the states in between can be checked.
class ReportIssueModelTest : public ::testing::Test {
protected:
    ReportIssueModelTest() { make(); }

    // Can be called again to build a new model over the same defaults, as the restart test does.
    void make() {
        ReportIssueOptions options;
        // These values are posted as appVersion, build and osVersion.
        options.build = RunningBuild{"1.2.3", "42"};
        options.osVersion = "Debian GNU/Linux 12";
        model = ReportIssueModel::create(desktop.platform(), defaults, http, options);
        subscription = model->changed.connect(
            [this](ReportIssueModel::Field field) { fields.push_back(field); });
    }
    /// Types a report and sends it; the request waits for an answer.
    void typeAndSend(std::string message = "It broke", std::string email = "") {
        model->setMessage(std::move(message));
        model->setEmail(std::move(email));
        model->send();
    }
    // True only if some log line equals line exactly.
    bool logged(const std::string& line) const {
        const auto& lines = desktop.logLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    sim::SimDesktop desktop;
    MemoryDefaults defaults;
    FakeHttpClient http;
    std::shared_ptr<ReportIssueModel> model;
    Subscription subscription;
    std::vector<ReportIssueModel::Field> fields;
};

// The body holds the message and email trimmed, with keys in alphabetical order. The model itself
// keeps the untrimmed message. The only redirect host allowed is the endpoint's own host.
TEST_F(ReportIssueModelTest, ASendPostsTheBodyToTheEndpointAndASuccessEndsInSent) {
    using F = ReportIssueModel::Field;
    typeAndSend("  It broke\n", " me@example.com ");
    ASSERT_EQ(http.requests.size(), 1u);
    const HttpRequest& request = http.requests[0];
    EXPECT_EQ(request.method, HttpRequest::Method::post);
    EXPECT_EQ(request.url, "https://api.trevlin.app/report");
    EXPECT_EQ(request.headers, (HttpHeaders{{"Content-Type", "application/json"}}));
    EXPECT_EQ(request.body, R"({"appVersion":"1.2.3","build":"42","email":"me@example.com",)"
                            R"("message":"It broke","osVersion":"Debian GNU/Linux 12"})");
    EXPECT_EQ(request.timeout, 15);
    EXPECT_EQ(request.redirectHosts, std::vector<std::string>{"api.trevlin.app"});
    EXPECT_EQ(model->phase(), ReportIssueModel::Phase::sending);
    EXPECT_FALSE(model->canSend());
    // Setting the message and email reports those fields. Starting the send then reports phase and
    // notice.
    EXPECT_EQ(fields, (std::vector<F>{F::message, F::email, F::phase, F::notice}));

    // While a request is on its way, send makes no new request.
    model->send(); // nothing while one is on its way
    EXPECT_EQ(http.requests.size(), 1u);

    desktop.advance(2);
    http.answer(201);
    EXPECT_EQ(model->phase(), ReportIssueModel::Phase::sent);
    EXPECT_EQ(model->notice(), std::nullopt);
    // The recorded time is when the answer came, 2 s after the send.
    EXPECT_EQ(model->sentTimes(), std::vector<double>{desktop.now()});
    EXPECT_EQ(model->message(), "  It broke\n") << "kept until the form is shown again";

    // Shown again: an empty form, focus in the message field.
    const auto focus = model->focusRequest();
    model->prepareToShow();
    EXPECT_EQ(model->phase(), ReportIssueModel::Phase::editing);
    EXPECT_EQ(model->message(), "");
    EXPECT_EQ(model->email(), "");
    EXPECT_EQ(model->focusRequest(), focus + 1);
    // A successful send logs no line that mentions a report.
    EXPECT_TRUE(std::none_of(desktop.logLines().begin(), desktop.logLines().end(),
                             [](const std::string& l) { return l.find("report") != l.npos; }));
}

// Each answer other than success gives its own notice. 400, 413 and 429 have specific wording. 503
// and a failed connection both suggest checking the connection. 404 gets the email-only wording.
TEST_F(ReportIssueModelTest, EveryOtherAnswerKeepsTheTextAndSaysWhatHappened) {
    struct Case {
        std::optional<int> status; // nothing: no answer at all
        std::string notice;
        std::string line;
    };
    const Case cases[] = {
        {400,
         "The report couldn't be accepted. Please check it and try again, or email " + support +
             ".",
         "Trevlin: issue report not sent (HTTP status 400)"},
        {413, "This report is too large to send. Please shorten it, or email " + support + ".",
         "Trevlin: issue report not sent (HTTP status 413)"},
        {429,
         "Too many reports have been sent recently. Please try again later, or email " + support +
             ".",
         "Trevlin: issue report not sent (HTTP status 429)"},
        {503,
         "Your report couldn't be sent. Check your connection and try again, or email " + support +
             ".",
         "Trevlin: issue report not sent (HTTP status 503)"},
        {404, "Your report couldn't be sent. Please email " + support + ".",
         "Trevlin: issue report not sent (HTTP status 404)"},
        {std::nullopt,
         "Your report couldn't be sent. Check your connection and try again, or email " + support +
             ".",
         "Trevlin: issue report not sent (HTTP status none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Stored send times are cleared each round, so the cooldown from earlier cases does not
        // block this send.
        defaults.remove(std::string(ReportIssueModel::sentTimesKey));
        typeAndSend("It broke", "me@example.com");
        ASSERT_EQ(http.waiting(), 1u);
        if (c.status) {
            http.answer(*c.status);
        } else {
            // A transport failure logs its description first. The status line that follows reads
            // "none".
            http.fail(HttpError::cannotConnect);
            EXPECT_TRUE(
                logged("Trevlin: issue report request failed: Could not connect to the server."));
        }
        EXPECT_EQ(desktop.logLines().back(), c.line);
        EXPECT_EQ(model->phase(), ReportIssueModel::Phase::editing);
        EXPECT_EQ(model->notice(), c.notice);
        EXPECT_EQ(model->message(), "It broke");
        EXPECT_EQ(model->email(), "me@example.com");
        // Any answer counts towards the cooldown; no answer does not.
        EXPECT_EQ(model->sentTimes().size(), c.status ? 1u : 0u);
    }
}

// Sends land at 0, 40, 70, 100 and 130 s, and the attempt at 10 s is refused. The remaining wait
// is rounded up to whole minutes: 20 s shows as "a minute", and 3440 s, 57.3 minutes, as 58.
TEST_F(ReportIssueModelTest, TheCooldownAllowsOneReportPer30SecondsAndFivePerHour) {
    typeAndSend();
    http.answer(200);
    model->prepareToShow();

    desktop.advance(10);
    typeAndSend("Again");
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(model->notice(),
              "You've just sent a report. Please try again in a minute, or email " + support + ".");
    EXPECT_EQ(model->phase(), ReportIssueModel::Phase::editing);

    for (int i = 0; i < 4; ++i) {
        // Each send reuses "Again", because a refused or failed send leaves the text in the form.
        desktop.advance(30);
        model->send();
        http.answer(500); // an answer, even an error, counts
    }
    EXPECT_EQ(http.requests.size(), 5u);
    desktop.advance(30);
    model->send();
    EXPECT_EQ(http.requests.size(), 5u);
    // The first of the five went 160 s ago: the sixth waits 3440 s, 58 minutes.
    EXPECT_EQ(model->notice(),
              "You've just sent a report. Please try again in 58 minutes, or email " + support +
                  ".");
    // At 3600 s the first send leaves the hour window, leaving four sends, so the sixth goes out.
    desktop.advance(3440);
    model->send();
    EXPECT_EQ(http.requests.size(), 6u);
}

// A message of only whitespace cannot be sent. send then does nothing, not even set a notice.
TEST_F(ReportIssueModelTest, ProblemsFoundBeforeSendingMakeNoRequest) {
    model->setMessage(" \n ");
    EXPECT_FALSE(model->canSend());
    model->send();
    EXPECT_EQ(model->notice(), std::nullopt);

    model->setMessage("It broke");
    // An email must look like an address or be empty. A problem blocks sending and is reported
    // through emailProblem.
    model->setEmail("me@example");
    EXPECT_FALSE(model->canSend());
    EXPECT_EQ(model->emailProblem(),
              "That email address doesn't look right. Check it, or leave it empty.");
    model->setEmail("");
    EXPECT_EQ(model->emailProblem(), std::nullopt);
    EXPECT_TRUE(model->canSend());

    // Within the character limit but, escaped as JSON, over the byte limit.
    model->setMessage(std::string(4000, '\x01'));
    EXPECT_TRUE(model->canSend());
    model->send();
    EXPECT_EQ(model->notice(),
              "This report is too large to send. Please shorten it, or email " + support + ".");
    EXPECT_EQ(model->phase(), ReportIssueModel::Phase::editing);
    EXPECT_TRUE(http.requests.empty());
}

// A trimmed https or http override with a host is used. Another scheme, a missing host, an empty
// string or a non-string value falls back to the default endpoint. Every plain http send logs the
// warning again.
TEST_F(ReportIssueModelTest, TheEndpointOverrideIsUsedAndPlainHttpIsLoggedEachTime) {
    struct Case {
        PropertyValue override;
        std::string url;
        bool warned;
    };
    const Case cases[] = {
        {"https://staging.example.com/report", "https://staging.example.com/report", false},
        {" http://staging.example.com:8080/report\n", "http://staging.example.com:8080/report",
         true},
        {"ftp://staging.example.com/report", "https://api.trevlin.app/report", false},
        {"https:///report", "https://api.trevlin.app/report", false},
        {"", "https://api.trevlin.app/report", false},
        {PropertyValue(42), "https://api.trevlin.app/report", false},
    };
    const std::string warning = "Trevlin: warning: issue report sent over plain http, unencrypted";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The override is read at each send. Clearing the send times keeps the cooldown out of the
        // way.
        defaults.write(std::string(IssueReport::endpointOverrideKey), c.override);
        defaults.remove(std::string(ReportIssueModel::sentTimesKey));
        const auto warningsBefore =
            std::count(desktop.logLines().begin(), desktop.logLines().end(), warning);
        typeAndSend();
        ASSERT_FALSE(http.requests.empty());
        EXPECT_EQ(http.requests.back().url, c.url);
        EXPECT_EQ(std::count(desktop.logLines().begin(), desktop.logLines().end(), warning),
                  warningsBefore + (c.warned ? 1 : 0));
        // An error answer returns the form to editing for the next case.
        http.answer(500);
    }
}

// Stored entries that are not numbers are skipped on load. An integer 0 and a future time are kept
// as they are.
TEST_F(ReportIssueModelTest, StoredSendTimesSurviveTheModelAndBadEntriesAreSkipped) {
    const Seconds now = desktop.now();
    defaults.write(std::string(ReportIssueModel::sentTimesKey),
                   PropertyValue::Array{PropertyValue(now - 4000), PropertyValue("x"),
                                        PropertyValue(std::int64_t(0)), PropertyValue(now + 500),
                                        PropertyValue(now - 10)});
    // Rebuilds the model from the same defaults, as after a restart.
    make(); // as after a restart
    EXPECT_EQ(model->sentTimes(), (std::vector<double>{now - 4000, 0, now + 500, now - 10}));
    typeAndSend();
    EXPECT_TRUE(http.requests.empty()) << "the send 10 s ago still counts";
    desktop.advance(20);
    // Twenty seconds later the last send is 30 s old, so this one goes out.
    model->send();
    ASSERT_EQ(http.requests.size(), 1u);
    http.answer(200);
    // Recording keeps only the last hour, dropping the future and the old.
    EXPECT_EQ(model->sentTimes(), (std::vector<double>{now - 10, now + 20}));
}

// The answer arrives after the model is released and leaves no stored send times.
TEST_F(ReportIssueModelTest, AModelGoneBeforeTheAnswerDoesNothing) {
    typeAndSend();
    subscription.cancel();
    model.reset();
    http.answer(200);
    EXPECT_EQ(defaults.read(ReportIssueModel::sentTimesKey), std::nullopt);
}

} // namespace
} // namespace trevlin::testing
