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
    QPointer<QNetworkReply> reply;
    HttpClient::Completion completion;
    std::vector<std::string> redirectHosts;
    std::string body;
    bool truncated = false;
    int redirects = 0;
    bool timedOut = false;
    bool redirectRefused = false;
    bool done = false;
    // Taken when the body is cut off, before the reply is aborted.
    int status = 0;
    HttpHeaders headers;
};

bool isWebURL(const QUrl& url, bool httpsOnly) {
    const QString scheme = url.scheme().toLower();
    const bool schemeAllowed = scheme == QLatin1String("https") ||
                               (!httpsOnly && scheme == QLatin1String("http"));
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
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return HttpError::redirectRefused;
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
        if (p->reply) {
            QObject::disconnect(p->reply, nullptr, p->reply, nullptr);
            p->reply->deleteLater();
        }
        // Queued, so that the caller never runs inside a signal of Qt's (or inside send) and may
        // start another request from its completion.
        QMetaObject::invokeMethod(
            &manager,
            [completion = std::move(p->completion), result = std::move(result)]() mutable {
                completion(std::move(result));
            },
            Qt::QueuedConnection);
    }

    void finished(const std::shared_ptr<Pending>& p) {
        QNetworkReply* reply = p->reply;
        if (reply == nullptr || p->done) return;
        if (p->timedOut) return complete(p, failure(HttpError::timedOut));
        if (p->redirectRefused) return complete(p, failure(HttpError::redirectRefused));
        if (p->truncated) {
            return complete(p, HttpResponse{p->status, std::move(p->headers), std::move(p->body),
                                            true});
        }
        appendBody(*p, reply->readAll());
        const auto error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (isTransportError(error) || !status.isValid()) {
            return complete(p, failure(error == QNetworkReply::NoError ? HttpError::other
                                                                       : errorOf(error)));
        }
        complete(p, HttpResponse{status.toInt(), headersOf(*reply), std::move(p->body),
                                 p->truncated});
    }

    void readyRead(const std::shared_ptr<Pending>& p) {
        QNetworkReply* reply = p->reply;
        if (reply == nullptr || p->done || p->truncated) return;
        appendBody(*p, reply->readAll());
        if (!p->truncated) return;
        // Enough: the rest is not read. What the server said so far is kept for the answer.
        p->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        p->headers = headersOf(*reply);
        reply->abort();
    }

    void redirected(const std::shared_ptr<Pending>& p, const QUrl& target) {
        QNetworkReply* reply = p->reply;
        if (reply == nullptr || p->done) return;
        const std::string host = target.host().toLower().toStdString();
        const bool allowed =
            ++p->redirects <= HttpClient::maxRedirects && isWebURL(target, /*httpsOnly=*/true) &&
            std::find(p->redirectHosts.begin(), p->redirectHosts.end(), host) !=
                p->redirectHosts.end();
        if (allowed) {
            Q_EMIT reply->redirectAllowed();
        } else {
            p->redirectRefused = true;
            reply->abort();
        }
    }
};

QtHttpClient::QtHttpClient(QtHttpClientOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->manager.setCookieJar(new RefusingCookieJar);
    impl_->manager.setCache(nullptr);
    impl_->manager.setStrictTransportSecurityEnabled(false);
    impl_->manager.setAutoDeleteReplies(false);
    for (const std::string& pem : options.extraCaCertificatesPem) {
        const QList<QSslCertificate> certificates =
            QSslCertificate::fromData(QByteArray::fromStdString(pem), QSsl::Pem);
        if (certificates.isEmpty()) impl_->caCertificatesAccepted = false;
        impl_->tls.addCaCertificates(certificates);
    }
    impl_->tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

QtHttpClient::~QtHttpClient() {
    // Requests still running end without completing: their replies are disconnected before the
    // manager (their parent) deletes them.
    for (const auto& weak : impl_->running) {
        if (auto p = weak.lock()) {
            p->done = true;
            if (p->reply) QObject::disconnect(p->reply, nullptr, p->reply, nullptr);
        }
    }
}

bool QtHttpClient::acceptedAllCaCertificates() const {
    return impl_->caCertificatesAccepted;
}

void QtHttpClient::send(HttpRequest request, Completion completion) {
    std::erase_if(impl_->running, [](const auto& weak) { return weak.expired(); });

    auto p = std::make_shared<Pending>();
    p->completion = std::move(completion);
    p->redirectHosts = std::move(request.redirectHosts);

    const QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
    if (!isWebURL(url, /*httpsOnly=*/false)) {
        impl_->complete(p, failure(HttpError::invalidURL));
        return;
    }

    QNetworkRequest q(url);
    q.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::UserVerifiedRedirectPolicy);
    q.setMaximumRedirectsAllowed(HttpClient::maxRedirects);
    q.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    q.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    q.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    q.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    q.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    q.setSslConfiguration(impl_->tls);
    for (const auto& [name, value] : request.headers) {
        q.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }

    QNetworkReply* reply = request.method == HttpRequest::Method::post
                               ? impl_->manager.post(q, QByteArray::fromStdString(request.body))
                               : impl_->manager.get(q);
    p->reply = reply;
    impl_->running.push_back(p);

    Impl* impl = impl_.get();
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [impl, p] { impl->readyRead(p); });
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [impl, p](const QUrl& target) { impl->redirected(p, target); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [impl, p] { impl->finished(p); });

    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [p] {
        if (p->done || !p->reply) return;
        p->timedOut = true;
        p->reply->abort();
    });
    const double milliseconds = std::clamp(request.timeout, 0.0, 86400.0) * 1000.0;
    timer->start(static_cast<int>(milliseconds));
}

} // namespace trevlin
