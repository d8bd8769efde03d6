// "Check for Updates…" and "Report an Issue…" end to end: the update checker and the report
// model on Qt's loop, through the real Qt client, against the local TLS test server, including
// every hostile answer the server can give.
#include "HttpsTestServer.h"
#include "QtTestLoop.h"
#include "platform/qt/QtHttpClient.h"
#include "platform/sim/SimDesktop.h"
#include "report/ReportIssueModel.h"
#include "trevlin/FileDefaults.h"
#include "trevlin/SettingKeys.h"
#include "updates/UpdateChecker.h"

#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

namespace trevlin::testing {
namespace {

class RecordingAlerts final : public UpdateAlertPresenter {
public:
    void present(const UpdateAlert& alert, Answer answer) override {
        alerts.push_back(alert);
        if (button) answer(*button);
    }
    std::optional<std::size_t> button;
    std::vector<UpdateAlert> alerts;
};

std::string percentEncoded(const std::string& text) {
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

class OverHttps : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qtApplication();
        server = HttpsTestServer::start(serverError).release();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (server == nullptr) GTEST_SKIP() << serverError;
        ASSERT_TRUE(folder.isValid());
        client = std::make_unique<QtHttpClient>(QtHttpClientOptions{{server->caPem()}});
        openDefaults();
    }
    /// Opens the preferences domain from disk, as a new run of the program does.
    void openDefaults() {
        defaults = FileDefaults::open(folder.path().toStdString(), "app.trevlin.mac");
        ASSERT_NE(defaults, nullptr);
    }

    std::shared_ptr<UpdateChecker> checker(const std::string& feedPath, Seconds timeout = 10) {
        UpdateCheckerOptions options;
        options.build = RunningBuild{"1.0", "100"};
        options.os = OSVersion{12, 0, 0};
        options.feedURL = server->url(feedPath);
        options.timeout = timeout;
        return UpdateChecker::create(desktop.platform(), *defaults, *client, alerts, options);
    }
    /// Runs one check to its end; the log lines it added.
    std::vector<std::string> runCheck(UpdateChecker& c, bool manual) {
        const std::size_t before = desktop.logLines().size();
        c.check(manual);
        EXPECT_TRUE(runLoopUntil([&] { return !c.inFlight(); }, 30));
        return {desktop.logLines().begin() + static_cast<std::ptrdiff_t>(before),
                desktop.logLines().end()};
    }

    std::shared_ptr<ReportIssueModel> reportModel(Seconds timeout = 10) {
        ReportIssueOptions options;
        options.build = RunningBuild{"1.2.3", "42"};
        options.osVersion = "Debian GNU/Linux 12";
        options.timeout = timeout;
        return ReportIssueModel::create(desktop.platform(), *defaults, *client, options);
    }
    void setEndpoint(const std::string& url) {
        defaults->write(std::string(IssueReport::endpointOverrideKey), url);
    }
    /// Types and sends a report and waits for the outcome.
    void sendReport(ReportIssueModel& model, const std::string& message = "It broke") {
        model.prepareToShow();
        model.setMessage(message);
        model.setEmail("me@example.com");
        model.send();
        EXPECT_TRUE(
            runLoopUntil([&] { return model.phase() != ReportIssueModel::Phase::sending; }, 30));
    }

    static inline HttpsTestServer* server = nullptr;
    static inline std::string serverError;
    QtTestQueue queue;
    sim::SimDesktop desktop{sim::SimOptions{.queue = &queue}};
    QTemporaryDir folder;
    std::shared_ptr<FileDefaults> defaults;
    std::unique_ptr<QtHttpClient> client;
    RecordingAlerts alerts;
};

TEST_F(OverHttps, AManualCheckShowsWhatTheFeedSays) {
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"/feed?build=101&version=2.0", "Trevlin 2.0 is available (you have 1.0)."},
        {"/feed?build=100&version=1.0", "Trevlin is up to date (1.0)."},
        {"/feed?build=99&version=0.9", "Trevlin is up to date (1.0)."},
        {"/feed?build=101&version=2.0&min_os=13.1",
         "Trevlin 2.0 is available, but it needs macOS 13.1 or later."},
        {"/redirect?to=" + percentEncoded("/feed?build=101&version=2.1"),
         "Trevlin 2.1 is available (you have 1.0)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        alerts.alerts.clear();
        auto updates = checker(c.path);
        EXPECT_TRUE(runCheck(*updates, true).empty());
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].message, c.message);
    }
}

TEST_F(OverHttps, ABackgroundCheckOffersANewerBuildAndDownloadOpensItsLink) {
    alerts.button = 0;
    auto updates = checker("/feed?build=101&version=2.0");
    EXPECT_TRUE(runCheck(*updates, false).empty());
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].buttons,
              (std::vector<std::string>{"Download", "Later", "Skip This Version"}));
    EXPECT_EQ(desktop.openedURLs(),
              std::vector<std::string>{"https://updates.trevlin.app/download/Trevlin.tar.gz"});
    EXPECT_TRUE(SettingKeys::updateLastCheck.read(*defaults).has_value());

    // The request was a plain GET of the feed with nothing of the user's in it.
    const auto received = server->requestsTo("/feed?build=101&version=2.0");
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().method, "GET");
    EXPECT_EQ(received.back().header("Cookie"), std::nullopt);
    EXPECT_EQ(received.back().header("Authorization"), std::nullopt);
}

TEST_F(OverHttps, EveryHostileAnswerEndsInItsLogLineAndCouldNotCheck) {
    const std::string failed = "Trevlin: update check failed: ";
    const std::string invalid = "Trevlin: update feed was not valid";
    struct Case {
        std::string url;
        std::string line;
        Seconds timeout = 10;
    };
    const Case cases[] = {
        {server->url("/feed?build=101&url=" + percentEncoded("https://evil.example/x.tar.gz")),
         invalid},
        {server->url("/feed?build=101&url=" +
                     percentEncoded("http://updates.trevlin.app/x.tar.gz")),
         invalid},
        {server->url("/text?body=" + percentEncoded("{\"version\": ")), invalid},
        {server->url("/big?bytes=2097152"), invalid},
        {server->url("/status/500"), "Trevlin: update check got HTTP status 500"},
        {server->url("/status/404"), "Trevlin: update check got HTTP status 404"},
        {server->url("/slow?seconds=20"), failed + "The request timed out.", 1},
        {server->url("/redirect?to=" +
                     percentEncoded(server->httpURL("/feed?build=101&case=refused"))),
         failed + "The server redirected to a location that is not allowed."},
        {server->url("/redirect?to=" +
                     percentEncoded(server->localhostURL("/feed?build=101&case=refused"))),
         failed + "The server redirected to a location that is not allowed."},
        {server->wrongNameURL("/feed?build=101&case=refused"),
         failed + "A secure connection to the server could not be made."},
    };
    for (const Case& c : cases) {
        for (bool manual : {true, false}) {
            SCOPED_TRACE(c.url + (manual ? " manual" : " auto"));
            alerts.alerts.clear();
            SettingKeys::updateLastCheck.write(*defaults, std::nullopt);
            UpdateCheckerOptions options;
            options.build = RunningBuild{"1.0", "100"};
            options.feedURL = c.url;
            options.timeout = c.timeout;
            auto updates =
                UpdateChecker::create(desktop.platform(), *defaults, *client, alerts, options);
            EXPECT_EQ(runCheck(*updates, manual), std::vector<std::string>{c.line});
            if (manual) {
                ASSERT_EQ(alerts.alerts.size(), 1u);
                EXPECT_EQ(alerts.alerts[0].message, "Couldn't check for updates. Try again later.");
                EXPECT_FALSE(SettingKeys::updateLastCheck.read(*defaults).has_value());
            } else {
                EXPECT_TRUE(alerts.alerts.empty());
                EXPECT_TRUE(SettingKeys::updateLastCheck.read(*defaults).has_value());
            }
        }
    }
    // The refused redirects never reached their targets.
    EXPECT_TRUE(server->requestsTo("/feed?build=101&case=refused").empty());
    EXPECT_TRUE(desktop.openedURLs().empty());
}

TEST_F(OverHttps, AReportArrivesWithExactlyItsMethodHeadersAndBody) {
    setEndpoint(server->url("/report?status=201&case=exact"));
    auto model = reportModel();
    sendReport(*model, "  It broke \xE2\x80\x94 \"twice\"\n");
    EXPECT_EQ(model->phase(), ReportIssueModel::Phase::sent);
    EXPECT_EQ(model->notice(), std::nullopt);

    const auto received = server->requestsTo("/report?status=201&case=exact");
    ASSERT_EQ(received.size(), 1u);
    const auto& report = received[0];
    EXPECT_EQ(report.method, "POST");
    EXPECT_EQ(report.header("Content-Type"), "application/json");
    EXPECT_EQ(report.body,
              "{\"appVersion\":\"1.2.3\",\"build\":\"42\",\"email\":\"me@example.com\","
              "\"message\":\"It broke \xE2\x80\x94 \\\"twice\\\"\","
              "\"osVersion\":\"Debian GNU/Linux 12\"}");
    EXPECT_EQ(report.header("Cookie"), std::nullopt);
    EXPECT_EQ(report.header("Authorization"), std::nullopt);
}

TEST_F(OverHttps, TheCooldownHoldsAcrossARestart) {
    setEndpoint(server->url("/report?case=restart"));
    {
        auto model = reportModel();
        sendReport(*model);
        ASSERT_EQ(model->phase(), ReportIssueModel::Phase::sent);
    }
    // A new run: the preferences come from disk again, the model is new.
    openDefaults();
    auto model = reportModel();
    model->prepareToShow();
    model->setMessage("Once more");
    model->send();
    EXPECT_EQ(model->phase(), ReportIssueModel::Phase::editing);
    EXPECT_EQ(model->notice(), "You've just sent a report. Please try again in a minute, or email "
                               "support@trevlin.app.");
    runLoopFor(0.3);
    EXPECT_EQ(server->requestsTo("/report?case=restart").size(), 1u);
}

TEST_F(OverHttps, FailedReportsKeepTheTextAndExplain) {
    const std::string support = "support@trevlin.app";
    const std::string retry =
        "Your report couldn't be sent. Check your connection and try again, or email " + support +
        ".";
    struct Case {
        std::string endpoint;
        std::string notice;
        std::vector<std::string> lines;
        bool recorded;
        Seconds timeout = 10;
    };
    const Case cases[] = {
        {server->url("/report?status=413"),
         "This report is too large to send. Please shorten it, or email " + support + ".",
         {"Trevlin: issue report not sent (HTTP status 413)"},
         true},
        {server->url("/report?status=503"),
         retry,
         {"Trevlin: issue report not sent (HTTP status 503)"},
         true},
        {server->wrongNameURL("/report?case=refused-wrong-name"),
         retry,
         {"Trevlin: issue report request failed: A secure connection to the server could not be "
          "made.",
          "Trevlin: issue report not sent (HTTP status none)"},
         false},
        {server->url("/slow?seconds=20"),
         retry,
         {"Trevlin: issue report request failed: The request timed out.",
          "Trevlin: issue report not sent (HTTP status none)"},
         false,
         1},
        {server->url("/redirect?status=307&to=" +
                     percentEncoded(server->localhostURL("/report?case=refused-foreign"))),
         retry,
         {"Trevlin: issue report request failed: The server redirected to a location that is "
          "not allowed.",
          "Trevlin: issue report not sent (HTTP status none)"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        defaults->remove(std::string(ReportIssueModel::sentTimesKey));
        setEndpoint(c.endpoint);
        auto model = reportModel(c.timeout);
        const std::size_t before = desktop.logLines().size();
        sendReport(*model);
        EXPECT_EQ(model->phase(), ReportIssueModel::Phase::editing);
        EXPECT_EQ(model->notice(), c.notice);
        EXPECT_EQ(model->message(), "It broke");
        EXPECT_EQ(std::vector<std::string>(desktop.logLines().begin() +
                                               static_cast<std::ptrdiff_t>(before),
                                           desktop.logLines().end()),
                  c.lines);
        EXPECT_EQ(model->sentTimes().size(), c.recorded ? 1u : 0u);
    }
    for (const auto& r : server->requestsTo("/report?case=refused")) {
        ADD_FAILURE() << "reached a refused host: " << r.path << " "
                      << r.header("Host").value_or("");
    }
}

TEST_F(OverHttps, AnHttpOverrideIsUsedAndWarnedAbout) {
    setEndpoint(server->httpURL("/report?case=plain"));
    auto model = reportModel();
    sendReport(*model);
    EXPECT_EQ(model->phase(), ReportIssueModel::Phase::sent);
    EXPECT_EQ(server->requestsTo("/report?case=plain").size(), 1u);
    EXPECT_EQ(std::count(desktop.logLines().begin(), desktop.logLines().end(),
                         "Trevlin: warning: issue report sent over plain http, unencrypted"),
              1);
}

} // namespace
} // namespace trevlin::testing
