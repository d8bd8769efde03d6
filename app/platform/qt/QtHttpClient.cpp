// QNetworkAccessManager behind the HTTP port, with the port's protective rules applied to every
// request: the overall time limit, the body cap, the redirect check and the ephemeral session.
#include "platform/qt/QtHttpClient.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace trevlin {

namespace {

// Cookies are neither sent nor kept, whatever a server sets. The requests also ask Qt not to
// touch the jar; this jar makes sure nothing could land in one anyway.
class RefusingCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

struct Pending {
    HttpClient::Completion completion;
    // What to send on the current hop; a redirect may change the URL, and the method and body
    // as HTTP says.
    QUrl url;
    HttpRequest::Method method = HttpRequest::Method::get;
    HttpHeaders headers;
    std::string requestBody;
    std::vector<std::string> redirectHosts;
    int redirects = 0;

    QPointer<QNetworkReply> reply;
    QPointer<QTimer> timer; // the whole request's time limit, across redirects
    std::string body;
    bool truncated = false;
    bool timedOut = false;
    bool done = false;
    // Taken when the body is cut off, before the reply is aborted.
    int status = 0;
    HttpHeaders responseHeaders;
};

bool isWebURL(const QUrl& url, bool httpsOnly) {
    const QString scheme = url.scheme().toLower();
    const bool schemeAllowed =
        scheme == QLatin1String("https") || (!httpsOnly && scheme == QLatin1String("http"));
    return url.isValid() && !url.isRelative() && schemeAllowed && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}

HttpHeaders headersOf(const QNetworkReply& reply) {
    HttpHeaders headers;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        headers.emplace_back(name.toStdString(), value.toStdString());
    }
    return headers;
}

void appendBody(Pending& p, const QByteArray& data) {
    if (p.truncated || data.isEmpty()) return;
    const std::size_t room = HttpClient::maxBodyBytes - p.body.size();
    const auto size = static_cast<std::size_t>(data.size());
    p.body.append(data.constData(), std::min(size, room));
    if (size > room) p.truncated = true;
}

// The platform's own error strings can carry the request URL or a proxy's name, so the port's
// fixed sentences are used instead.
HttpError errorOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return HttpError::hostNotFound;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return HttpError::cannotConnect;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpError::insecureConnection;
    case QNetworkReply::TimeoutError:
        return HttpError::timedOut;
    default:
        return HttpError::other;
    }
}

HttpFailure failure(HttpError error) {
    return HttpFailure{error, describe(error)};
}

// Errors below the content range (1-199) are the connection's or the proxy's: whatever status
// may have been seen, the answer did not arrive whole.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

struct QtHttpClient::Impl {
    QNetworkAccessManager manager;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    bool caCertificatesAccepted = true;
    // Requests running now, so that destroying the client can silence them.
    std::vector<std::weak_ptr<Pending>> running;

    void complete(const std::shared_ptr<Pending>& p, HttpResult result) {
        if (p->done) return;
        p->done = true;
        release(*p);
        if (p->timer) p->timer->deleteLater();
        // Queued, so that the caller never runs inside a signal of Qt's (or inside send) and may
        // start another request from its completion.
        QMetaObject::invokeMethod(
            &manager,
            [completion = std::move(p->completion), result = std::move(result)]() mutable {
                completion(std::move(result));
            },
            Qt::QueuedConnection);
    }

    // Lets go of the current hop's reply without hearing from it again.
    static void release(Pending& p) {
        if (!p.reply) return;
        QObject::disconnect(p.reply, nullptr, p.reply, nullptr);
        p.reply->deleteLater();
        p.reply = nullptr;
    }

    // Sends the current hop. Redirects are followed here rather than by Qt, so that each one is
    // checked before anything goes to its target.
    void start(const std::shared_ptr<Pending>& p) {
        QNetworkRequest q(p->url);
        q.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
        q.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        q.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        q.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        q.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        q.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        q.setSslConfiguration(tls);
        for (const auto& [name, value] : p->headers) {
            q.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        }
        QNetworkReply* reply = p->method == HttpRequest::Method::post
                                   ? manager.post(q, QByteArray::fromStdString(p->requestBody))
                                   : manager.get(q);
        p->reply = reply;
        p->body.clear();
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, p] { readyRead(p); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, p] { finished(p); });
    }

    void finished(const std::shared_ptr<Pending>& p) {
        QNetworkReply* reply = p->reply;
        if (reply == nullptr || p->done) return;
        if (p->timedOut) return complete(p, failure(HttpError::timedOut));
        if (p->truncated) {
            return complete(p, HttpResponse{p->status, std::move(p->responseHeaders),
                                            std::move(p->body), true});
        }
        appendBody(*p, reply->readAll());
        const auto error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (isTransportError(error) || !status.isValid()) {
            return complete(
                p, failure(error == QNetworkReply::NoError ? HttpError::other : errorOf(error)));
        }
        const int code = status.toInt();
        const QByteArray location = reply->rawHeader("Location");
        if (isFollowedRedirect(code) && !location.isEmpty()) return redirect(p, code, location);
        complete(p, HttpResponse{code, headersOf(*reply), std::move(p->body), p->truncated});
    }

    static bool isFollowedRedirect(int status) {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    void redirect(const std::shared_ptr<Pending>& p, int status, const QByteArray& location) {
        const QUrl target = p->url.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
        const std::string host = target.host().toLower().toStdString();
        const bool allowed = ++p->redirects <= HttpClient::maxRedirects &&
                             isWebURL(target, /*httpsOnly=*/true) &&
                             std::find(p->redirectHosts.begin(), p->redirectHosts.end(), host) !=
                                 p->redirectHosts.end();
        if (!allowed) return complete(p, failure(HttpError::redirectRefused));
        release(*p);
        p->url = target;
        // 307 and 308 repeat the request as it was; the others continue with a plain GET.
        if (status != 307 && status != 308 && p->method == HttpRequest::Method::post) {
            p->method = HttpRequest::Method::get;
            p->requestBody.clear();
            std::erase_if(p->headers, [](const auto& header) {
                return QByteArray::fromStdString(header.first).toLower() == "content-type";
            });
        }
        start(p);
    }

    void readyRead(const std::shared_ptr<Pending>& p) {
        QNetworkReply* reply = p->reply;
        if (reply == nullptr || p->done || p->truncated) return;
        appendBody(*p, reply->readAll());
        if (!p->truncated) return;
        // Enough: the rest is not read. What the server said so far is kept for the answer.
        p->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        p->responseHeaders = headersOf(*reply);
        reply->abort();
    }
};

QtHttpClient::QtHttpClient(QtHttpClientOptions options) : options_(std::move(options)) {}

QtHttpClient::Impl& QtHttpClient::impl() {
    // Made on first use: the network stack, the TLS backend and the system's trust store cost
    // memory a program that never sends anything (no update check due) should not hold.
    if (impl_) return *impl_;
    impl_ = std::make_unique<Impl>();
    impl_->manager.setCookieJar(new RefusingCookieJar);
    impl_->manager.setCache(nullptr);
    impl_->manager.setStrictTransportSecurityEnabled(false);
    impl_->manager.setAutoDeleteReplies(false);
    for (const std::string& pem : options_.extraCaCertificatesPem) {
        const QList<QSslCertificate> certificates =
            QSslCertificate::fromData(QByteArray::fromStdString(pem), QSsl::Pem);
        if (certificates.isEmpty()) impl_->caCertificatesAccepted = false;
        impl_->tls.addCaCertificates(certificates);
    }
    impl_->tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return *impl_;
}

QtHttpClient::~QtHttpClient() {
    if (!impl_) return;
    // Requests still running end without completing: their replies are disconnected before the
    // manager (their parent) deletes them.
    for (const auto& weak : impl_->running) {
        if (auto p = weak.lock()) {
            p->done = true;
            if (p->reply) QObject::disconnect(p->reply, nullptr, p->reply, nullptr);
        }
    }
}

bool QtHttpClient::acceptedAllCaCertificates() {
    return impl().caCertificatesAccepted;
}

void QtHttpClient::send(HttpRequest request, Completion completion) {
    Impl& client = impl();
    std::erase_if(client.running, [](const auto& weak) { return weak.expired(); });

    auto p = std::make_shared<Pending>();
    p->completion = std::move(completion);
    p->url = QUrl(QString::fromStdString(request.url), QUrl::StrictMode);
    p->method = request.method;
    p->headers = std::move(request.headers);
    p->requestBody = std::move(request.body);
    p->redirectHosts = std::move(request.redirectHosts);
    if (!isWebURL(p->url, /*httpsOnly=*/false)) {
        client.complete(p, failure(HttpError::invalidURL));
        return;
    }
    client.running.push_back(p);

    p->timer = new QTimer(&client.manager);
    p->timer->setSingleShot(true);
    QObject::connect(p->timer, &QTimer::timeout, p->timer, [p] {
        if (p->done || !p->reply) return;
        p->timedOut = true;
        p->reply->abort();
    });
    const double milliseconds = std::clamp(request.timeout, 0.0, 86400.0) * 1000.0;
    p->timer->start(static_cast<int>(milliseconds));
    client.start(p);
}

} // namespace trevlin
