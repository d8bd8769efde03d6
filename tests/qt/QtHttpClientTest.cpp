// The Qt HTTP client against a real TLS server on this machine: what goes out, what comes back,
// and the rules that hold whatever the server does (certificates, time limit, body cap,
// redirects, no cookies or credentials, failures that name no URL).
#include "platform/qt/QtHttpClient.h"

#include "platform/qt/OnDemandHttpClient.h"

#include "HttpsTestServer.h"
#include "QtTestLoop.h"

#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace trevlin::testing {
namespace {

class QtHttpClientTest : public ::testing::Test {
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
        client = std::make_unique<QtHttpClient>(QtHttpClientOptions{{server->caPem()}});
        ASSERT_TRUE(client->acceptedAllCaCertificates());
    }

    /// Sends and waits for the one completion; fails the test when none comes.
    HttpResult fetch(HttpRequest request, HttpClient* through = nullptr) {
        std::optional<HttpResult> result;
        int completions = 0;
        (through ? *through : *client).send(std::move(request), [&](HttpResult r) {
            ++completions;
            result = std::move(r);
        });
        EXPECT_EQ(completions, 0) << "completed inside send";
        EXPECT_TRUE(runLoopUntil([&] { return completions > 0; }, 30));
        runLoopFor(0.05); // a second completion would show here
        EXPECT_EQ(completions, 1);
        return result.value_or(HttpFailure{HttpError::other, "no completion"});
    }

    static HttpRequest get(std::string url, std::vector<std::string> redirectHosts = {}) {
        HttpRequest r;
        r.url = std::move(url);
        r.timeout = 10;
        r.redirectHosts = std::move(redirectHosts);
        return r;
    }

    static HttpResponse response(const HttpResult& result) {
        const auto* r = std::get_if<HttpResponse>(&result);
        EXPECT_NE(r, nullptr) << "failed: " << std::get<HttpFailure>(result).description;
        return r ? *r : HttpResponse{};
    }
    static HttpError error(const HttpResult& result) {
        const auto* f = std::get_if<HttpFailure>(&result);
        EXPECT_NE(f, nullptr) << "answered with status " << std::get<HttpResponse>(result).status;
        return f ? f->error : HttpError::other;
    }

    static inline HttpsTestServer* server = nullptr;
    static inline std::string serverError;
    std::unique_ptr<QtHttpClient> client;
};

TEST_F(QtHttpClientTest, GetReturnsStatusHeadersAndBodyAndErrorStatusesAreResponses) {
    const HttpResponse ok = response(fetch(get(server->url("/feed?build=7"))));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.header("content-type"), "application/json");
    EXPECT_NE(ok.body.find("\"build\": 7"), std::string::npos) << ok.body;
    EXPECT_FALSE(ok.bodyTruncated);

    for (int status : {404, 500, 503, 429}) {
        const HttpResponse r =
            response(fetch(get(server->url("/status/" + std::to_string(status)))));
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.body, "{\"error\": \"as asked\"}");
    }
}

TEST_F(QtHttpClientTest, PostArrivesWithExactlyTheBodyAndHeadersGiven) {
    HttpRequest r = get(server->url("/report?status=201"));
    r.method = HttpRequest::Method::post;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = "{\"message\":\"It broke \xC3\xA9 \\\"twice\\\"\\n\"}";
    EXPECT_EQ(response(fetch(r)).status, 201);

    const auto received = server->requestsTo("/report?status=201");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].body, r.body);
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    EXPECT_EQ(received[0].header("Content-Length"), std::to_string(r.body.size()));
    EXPECT_EQ(received[0].header("Cookie"), std::nullopt);
    EXPECT_EQ(received[0].header("Authorization"), std::nullopt);
}

TEST_F(QtHttpClientTest, CertificatesAreVerifiedAgainstTheTrustStorePlusTheConfiguredCA) {
    // Without the test CA the server is a stranger.
    QtHttpClient plain;
    EXPECT_EQ(error(fetch(get(server->url("/feed?from=untrusted")), &plain)),
              HttpError::insecureConnection);
    // With it, a certificate for another name is still refused, before any request is made.
    EXPECT_EQ(error(fetch(get(server->wrongNameURL("/feed?from=wrong-name")))),
              HttpError::insecureConnection);
    EXPECT_TRUE(server->requestsTo("/feed?from=").empty());
}

TEST_F(QtHttpClientTest, TheTimeLimitCoversTheWholeRequest) {
    struct Case {
        const char* path;
        const char* what;
    };
    for (const Case& c : {Case{"/slow?seconds=20", "no answer at all"},
                          Case{"/drip?seconds=20", "an answer that trickles in"}}) {
        HttpRequest r = get(server->url(c.path));
        r.timeout = 1;
        const auto started = std::chrono::steady_clock::now();
        const HttpResult result = fetch(r);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(error(result), HttpError::timedOut) << c.what;
        EXPECT_GE(took, 0.9) << c.what;
        EXPECT_LT(took, 8) << c.what;
    }
}

TEST_F(QtHttpClientTest, BodiesBeyondOneMebibyteAreCutOffAndMarked) {
    const std::string limit = std::to_string(HttpClient::maxBodyBytes);
    const HttpResponse exact = response(fetch(get(server->url("/big?bytes=" + limit))));
    EXPECT_EQ(exact.body.size(), HttpClient::maxBodyBytes);
    EXPECT_FALSE(exact.bodyTruncated);

    for (const std::string& path :
         {"/big?bytes=" + std::to_string(2 * 1024 * 1024), std::string("/endless")}) {
        const HttpResponse big = response(fetch(get(server->url(path))));
        EXPECT_EQ(big.status, 200) << path;
        EXPECT_EQ(big.body.size(), HttpClient::maxBodyBytes) << path;
        EXPECT_TRUE(big.bodyTruncated) << path;
    }
}

TEST_F(QtHttpClientTest, RedirectsAreFollowedOnlyOverHttpsToAllowedHostsAtMostThreeTimes) {
    const std::vector<std::string> self{"127.0.0.1"};
    const auto to = [](const std::string& target) {
        return QUrl::toPercentEncoding(QString::fromStdString(target)).toStdString();
    };
    struct Case {
        std::string url;
        std::vector<std::string> hosts;
        bool followed;
        std::string what;
    };
    const Case cases[] = {
        {server->url("/redirect?to=" + to(server->url("/feed?build=11"))), self, true,
         "https to an allowed host"},
        {server->url("/redirect?status=308&to=" + to("/feed?build=12")), self, true,
         "a relative location on the same host"},
        {server->url("/chain/3?to=" + to("/feed?build=13")), self, true, "three redirects"},
        {server->url("/chain/4?to=" + to("/feed?build=14")), self, false, "four redirects"},
        {server->url("/redirect?to=" + to(server->httpURL("/feed?build=15"))), self, false,
         "to plain http"},
        {server->url("/redirect?to=" + to(server->localhostURL("/feed?build=16"))), self, false,
         "to another host"},
        {server->url("/redirect?to=" + to(server->url("/feed?build=17"))),
         {},
         false,
         "no host allowed"},
    };
    for (const Case& c : cases) {
        const HttpResult result = fetch(get(c.url, c.hosts));
        if (c.followed) {
            EXPECT_EQ(response(result).status, 200) << c.what;
        } else {
            EXPECT_EQ(error(result), HttpError::redirectRefused) << c.what;
        }
    }
    // Nothing was sent where the rules refused to go.
    for (const char* refused :
         {"/feed?build=14", "/feed?build=15", "/feed?build=16", "/feed?build=17"}) {
        EXPECT_TRUE(server->requestsTo(refused).empty()) << refused;
    }
    EXPECT_EQ(server->requestsTo("/feed?build=13").size(), 1u);
}

TEST_F(QtHttpClientTest, APostRedirectedBy307IsRepeatedAndBy303BecomesAGet) {
    const auto post = [&](const std::string& status, const std::string& target) {
        HttpRequest r =
            get(server->url("/redirect?status=" + status + "&to=" +
                            QUrl::toPercentEncoding(QString::fromStdString(target)).toStdString()),
                {"127.0.0.1"});
        r.method = HttpRequest::Method::post;
        r.headers = {{"Content-Type", "application/json"}};
        r.body = "{\"n\":" + status + "}";
        return fetch(r);
    };
    EXPECT_EQ(response(post("307", "/report?status=202&case=307")).status, 202);
    EXPECT_EQ(response(post("303", "/feed?case=303")).status, 200);

    const auto repeated = server->requestsTo("/report?status=202&case=307");
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_EQ(repeated[0].method, "POST");
    EXPECT_EQ(repeated[0].body, "{\"n\":307}");
    EXPECT_EQ(repeated[0].header("Content-Type"), "application/json");
    const auto seeOther = server->requestsTo("/feed?case=303");
    ASSERT_EQ(seeOther.size(), 1u);
    EXPECT_EQ(seeOther[0].method, "GET");
    EXPECT_EQ(seeOther[0].body, "");
}

TEST_F(QtHttpClientTest, NoCookiesAndNoCredentialsAreEverSent) {
    EXPECT_EQ(response(fetch(get(server->url("/cookie")))).status, 200);
    EXPECT_EQ(response(fetch(get(server->url("/feed?after=cookie")))).status, 200);
    const auto after = server->requestsTo("/feed?after=cookie");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].header("Cookie"), std::nullopt);

    // A server asking for credentials gets its 401 back, with no second try.
    EXPECT_EQ(response(fetch(get(server->url("/auth")))).status, 401);
    const auto auth = server->requestsTo("/auth");
    ASSERT_EQ(auth.size(), 1u);
    EXPECT_EQ(auth[0].header("Authorization"), std::nullopt);
}

TEST_F(QtHttpClientTest, UnusableURLsFailWithoutARequest) {
    const std::string port = std::to_string(QUrl(QString::fromStdString(server->url("/"))).port());
    for (const std::string& url :
         {std::string("ftp://127.0.0.1/feed"), std::string("not a url"), std::string(""),
          "https://user:secret@127.0.0.1:" + port + "/feed?with=credentials"}) {
        EXPECT_EQ(error(fetch(get(url))), HttpError::invalidURL) << url;
    }
    EXPECT_TRUE(server->requestsTo("/feed?with=").empty());
}

TEST_F(QtHttpClientTest, FailureDescriptionsNameNoURLProxyOrCredential) {
    // Nothing listens on port 1.
    const HttpResult refused = fetch(get("https://127.0.0.1:1/secret-path"));
    EXPECT_EQ(error(refused), HttpError::cannotConnect);

    // A proxy that cannot be reached (Qt never proxies loopback, so the target is elsewhere).
    const QNetworkProxy before = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 1, "proxy-user", "proxy-secret"));
    HttpRequest throughProxy = get("https://192.0.2.1/secret-path");
    throughProxy.timeout = 5;
    const HttpResult viaProxy = fetch(throughProxy);
    QNetworkProxy::setApplicationProxy(before);
    EXPECT_EQ(error(viaProxy), HttpError::cannotConnect);

    for (const HttpResult* r : {&refused, &viaProxy}) {
        const auto* failure = std::get_if<HttpFailure>(r);
        ASSERT_NE(failure, nullptr);
        const std::string& text = failure->description;
        EXPECT_FALSE(text.empty());
        for (const char* secret :
             {"127.0.0.1", "192.0.2.1", "secret-path", "proxy-user", "proxy-secret"}) {
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
        }
    }
}

TEST_F(QtHttpClientTest, ARequestRunningWhenTheClientGoesNeverCompletes) {
    bool completed = false;
    client->send(get(server->url("/slow?seconds=1")), [&](HttpResult) { completed = true; });
    runLoopFor(0.2);
    client.reset();
    runLoopFor(1.5);
    EXPECT_FALSE(completed);
}

// The program's client: the module it loads on the first request is the client above, with the
// options it was given; a module that is missing or not a module fails each request with a reason.
TEST_F(QtHttpClientTest, TheProgramsClientLoadsTheModuleOnTheFirstRequestOrSaysWhyItCannot) {
    QtTestQueue queue;
    const std::filesystem::path module = TREVLIN_HTTPS_MODULE;
    OnDemandHttpClient loaded({"/nonexistent/trevlin-https.so", module},
                              QtHttpClientOptions{{server->caPem()}}, queue);
    EXPECT_EQ(response(fetch(get(server->url("/feed?through=module")), &loaded)).status, 200);
    EXPECT_EQ(loaded.loadFailure(), "");
    EXPECT_EQ(server->requestsTo("/feed?through=module").size(), 1u);

    QTemporaryDir dir;
    const std::filesystem::path notAModule = dir.filePath("trevlin-https.so").toStdString();
    std::ofstream(notAModule) << "not a shared object";
    struct Case {
        std::vector<std::filesystem::path> candidates;
        std::string reasonMentions;
    };
    for (const Case& c : {Case{{"/nonexistent/trevlin-https.so"}, "is not installed"},
                          Case{{notAModule}, notAModule.string()}}) {
        OnDemandHttpClient missing(c.candidates, {}, queue);
        const HttpResult result = fetch(get(server->url("/feed?through=nothing")), &missing);
        const auto* failure = std::get_if<HttpFailure>(&result);
        ASSERT_NE(failure, nullptr);
        EXPECT_NE(failure->description.find(c.reasonMentions), std::string::npos)
            << failure->description;
        EXPECT_EQ(missing.loadFailure(), failure->description);
    }
    EXPECT_TRUE(server->requestsTo("/feed?through=nothing").empty());
}

TEST(OnDemandHttpClientPlaces, BesideTheProgramThenTheInstalledModuleFolder) {
    const auto places =
        OnDemandHttpClient::candidatesFor("/usr/bin", "../lib/x86_64-linux-gnu/trevlin");
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0], "/usr/bin/trevlin-https.so");
    EXPECT_EQ(places[1], "/usr/lib/x86_64-linux-gnu/trevlin/trevlin-https.so");
}

} // namespace
} // namespace trevlin::testing
