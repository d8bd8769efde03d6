// The lock decides who runs; the socket only carries the re-open. A stale lock (its process is
// gone) is taken over by QLockFile, and a stale socket file is removed before listening.
//
// The socket is a plain Unix-domain socket watched by the event loop: the program's only use of
// networking at start-up, not worth loading a network library for.
#include "ui/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace trevlin::ui {

namespace {

// ":0.0" and "host:1" become file-name-safe parts.
QString sanitized(QString display) {
    for (QChar& c : display)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.')) c = QLatin1Char('_');
    return display.isEmpty() ? QStringLiteral("none") : display;
}

constexpr int answerTimeoutMs = 2000;
// A re-open is one short line; a peer that sends more, or nothing for this long, is cut off.
constexpr std::size_t longestLine = 64;
constexpr std::size_t mostConnections = 8;

bool socketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray encoded = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || static_cast<std::size_t>(encoded.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return true;
}

// Waits for `events` on `fd` until `deadline`; false on timeout or error.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

} // namespace

struct SingleInstance::Connection {
    int fd = -1;
    std::string received;
    // Owned by the instance's object tree and deleted later: a connection ends inside their
    // own signals.
    QSocketNotifier* notifier = nullptr;
    QTimer* deadline = nullptr;
};

SingleInstance::SingleInstance(QString folder, QString display)
    : base_(QDir(folder).filePath(QStringLiteral("trevlin-") + sanitized(std::move(display)))) {}

SingleInstance::~SingleInstance() {
    while (!connections_.empty())
        drop(*connections_.back());
    listenerNotifier_.reset();
    if (listener_ >= 0) {
        ::close(listener_);
        // Ours to remove: the lock says no other instance listens on this path.
        QFile::remove(socketPath());
    }
}

QString SingleInstance::standardFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::Role SingleInstance::claim() {
    if (QFileInfo(base_).dir().path().isEmpty() || !QFileInfo(base_).dir().exists())
        return Role::failed;
    lock_ = std::make_unique<QLockFile>(lockPath());
    lock_->setStaleLockTime(0); // only a lock whose process is gone is stale
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return tellRunningInstance() ? Role::secondary : Role::failed;
    }
    // Still the one instance if this fails (the lock is ours); re-opens just cannot reach it.
    listen();
    return Role::primary;
}

bool SingleInstance::listen() {
    sockaddr_un address;
    if (!socketAddress(socketPath(), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // A socket file left by an instance that died; the lock says nobody listens on it.
    ::unlink(address.sun_path);
    // Only the user may connect: the mode is set before anyone can (listen comes after it).
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    listener_ = fd;
    listenerNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(listenerNotifier_.get(), &QSocketNotifier::activated, this,
            &SingleInstance::acceptConnections);
    return true;
}

bool SingleInstance::tellRunningInstance() const {
    sockaddr_un address;
    if (!socketAddress(socketPath(), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(answerTimeoutMs);
    bool told = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string message = reopenMessage;
        std::size_t sent = 0;
        while (sent < message.size() && waitFor(fd, POLLOUT, deadline)) {
            const ssize_t n =
                ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno != EINTR && errno != EAGAIN) break;
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
        told = sent == message.size();
        // Wait for the running instance to close its end, so the message has been read.
        char ignored[16];
        while (told && waitFor(fd, POLLIN, deadline)) {
            const ssize_t n = ::recv(fd, ignored, sizeof ignored, 0);
            if (n == 0 || (n < 0 && errno != EINTR)) break;
        }
    }
    ::close(fd);
    return told;
}

void SingleInstance::acceptConnections() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return; // EAGAIN: none left; anything else: try again on the next wake-up
        if (connections_.size() >= mostConnections) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        Connection* c = connection.get();
        c->fd = fd;
        c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(c->notifier, &QSocketNotifier::activated, this, [this, c] { readFrom(*c); });
        c->deadline = new QTimer(this);
        c->deadline->setSingleShot(true);
        connect(c->deadline, &QTimer::timeout, this, [this, c] { drop(*c); });
        c->deadline->start(answerTimeoutMs);
        connections_.push_back(std::move(connection));
    }
}

void SingleInstance::readFrom(Connection& connection) {
    char buffer[longestLine];
    const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) return drop(connection);
    connection.received.append(buffer, static_cast<std::size_t>(n));
    const std::size_t end = connection.received.find('\n');
    if (end == std::string::npos) {
        if (connection.received.size() > longestLine) drop(connection);
        return;
    }
    // A short line from another launch; anything longer or different is ignored.
    const bool reopen = connection.received.compare(0, end + 1, reopenMessage) == 0;
    drop(connection);
    if (reopen && onReopen) onReopen();
}

void SingleInstance::drop(const Connection& connection) {
    const auto it = std::find_if(connections_.begin(), connections_.end(),
                                 [&](const auto& c) { return c.get() == &connection; });
    if (it == connections_.end()) return;
    connection.notifier->setEnabled(false);
    connection.notifier->deleteLater();
    connection.deadline->stop();
    connection.deadline->deleteLater();
    ::close(connection.fd);
    connections_.erase(it);
}

} // namespace trevlin::ui
