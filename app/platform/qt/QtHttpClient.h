// The HTTP port on Qt Network: one QNetworkAccessManager on the thread that runs Qt's event loop
// (the application's main loop), so completions arrive there and no thread of ours is involved.
//
// The manager is set up as an ephemeral session: no cache, a cookie jar that neither keeps nor
// gives out cookies, no authentication handlers (a server or proxy asking for credentials gets
// none, and the request ends with its 401 or 407), no HSTS store; only open connections are
// reused. TLS verification stays on with the system's trust store; the only addition is the
// optional set of CA certificates in the options, which the tests use for their own CA.
// Redirects are followed here, not by Qt, so each target is checked before anything is sent.
#pragma once

#include "platform/HttpClient.h"
#include "platform/qt/HttpsModule.h"

#include <memory>

namespace trevlin {

class QtHttpClient final : public HttpClient {
public:
    /// Create and use it on the thread that runs Qt's event loop, after the application object.
    explicit QtHttpClient(QtHttpClientOptions options = {});
    ~QtHttpClient() override;
    QtHttpClient(const QtHttpClient&) = delete;
    QtHttpClient& operator=(const QtHttpClient&) = delete;

    void send(HttpRequest request, Completion completion) override;

    /// False when an extra CA certificate in the options could not be read.
    bool acceptedAllCaCertificates();

private:
    struct Impl;
    Impl& impl();

    QtHttpClientOptions options_;
    std::unique_ptr<Impl> impl_;
};

} // namespace trevlin
