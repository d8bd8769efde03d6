// HTTP port: one request out, one answer back, for the update feed and the issue report.
//
// Whatever the server does, an implementation keeps to these rules, so that the callers never
// have to defend against it themselves:
//   - the request ends after `timeout` seconds in all (connecting, sending and reading), with
//     `HttpError::timedOut`;
//   - nothing is remembered between requests: no cache, no cookies (none sent, none kept), no
//     credentials offered or stored, for the server or for a proxy;
//   - certificates are verified against the system's trust store (plus the CA certificates the
//     implementation was configured with, which only tests use); a failed verification is
//     `HttpError::insecureConnection`, never a response;
//   - at most `maxBodyBytes` of the response body are kept: the rest is not read, the body is cut
//     there and `HttpResponse::bodyTruncated` says so, so the caller treats it as invalid;
//   - a redirect is followed only to an https URL whose host is one of `redirectHosts`, at most
//     `maxRedirects` times; any other redirect ends the request with `HttpError::redirectRefused`
//     and nothing is sent to the refused location;
//   - descriptions of failures never name a URL, a proxy or a credential, so they can be logged.
#pragma once

#include "platform/Identifiers.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace trevlin {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    enum class Method { get, post };

    Method method = Method::get;
    /// An absolute http or https URL; anything else fails with `HttpError::invalidURL`.
    std::string url;
    HttpHeaders headers;
    /// Sent with a POST; ignored for a GET.
    std::string body;
    /// The whole request's time limit, in seconds.
    Seconds timeout = 15;
    /// The hosts (lower case) a redirect may lead to; empty: no redirect is followed.
    std::vector<std::string> redirectHosts;
};

struct HttpResponse {
    int status = 0;
    /// As received, names in the server's spelling.
    HttpHeaders headers;
    std::string body;
    /// The body was larger than `maxBodyBytes` and was cut there: it is not the server's document.
    bool bodyTruncated = false;

    /// The first header called `name`, compared without regard to case; empty when absent.
    std::string header(std::string_view name) const;
};

enum class HttpError {
    invalidURL,         // not an absolute http or https URL
    hostNotFound,       // the name did not resolve
    cannotConnect,      // refused, unreachable, or the connection broke
    insecureConnection, // the TLS handshake or the certificate check failed
    timedOut,           // no complete answer within the time limit
    redirectRefused,    // a redirect to a scheme or host the rules refuse, or too many
    other,
};

struct HttpFailure {
    HttpError error = HttpError::other;
    /// A sentence for the log, in the platform's words; never a URL, proxy or credential.
    std::string description;

    bool operator==(const HttpFailure&) const = default;
};

using HttpResult = std::variant<HttpResponse, HttpFailure>;

/// The sentence that goes with each error when the platform has none better.
std::string describe(HttpError error);

class HttpClient {
public:
    using Completion = std::function<void(HttpResult)>;

    static constexpr std::size_t maxBodyBytes = 1024 * 1024;
    static constexpr int maxRedirects = 3;

    virtual ~HttpClient() = default;

    /// Starts the request. `completion` runs exactly once, on the main queue, and never inside
    /// this call, with the response or the reason there is none. A request still running when
    /// the client is destroyed never completes.
    virtual void send(HttpRequest request, Completion completion) = 0;
};

} // namespace trevlin
