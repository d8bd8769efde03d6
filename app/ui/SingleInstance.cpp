// The lock decides who runs; the socket only carries the re-open. A stale lock (its process is
// gone) is taken over by QLockFile, and a stale socket file is removed before listening.
#include "ui/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace trevlin::ui {

namespace {

// ":0.0" and "host:1" become file-name-safe parts.
QString sanitized(QString display) {
    for (QChar& c : display)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.')) c = QLatin1Char('_');
    return display.isEmpty() ? QStringLiteral("none") : display;
}

constexpr int answerTimeoutMs = 2000;

} // namespace

SingleInstance::SingleInstance(QString folder, QString display)
    : base_(QDir(folder).filePath(QStringLiteral("trevlin-") + sanitized(std::move(display)))) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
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
    QLocalServer::removeServer(socketPath());
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath())) {
        server_.reset();
        // Still the one instance (the lock is ours); re-opens just cannot reach it.
        return Role::primary;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Role::primary;
}

bool SingleInstance::tellRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(answerTimeoutMs)) return false;
    socket.write(reopenMessage);
    if (!socket.waitForBytesWritten(answerTimeoutMs)) return false;
    // Wait for the running instance to close its end, so the message has been read.
    socket.waitForDisconnected(answerTimeoutMs);
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A short line from another launch; anything longer or different is ignored.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 64) socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(64);
            socket->disconnectFromServer();
            if (line == reopenMessage && onReopen) onReopen();
        });
    }
}

} // namespace trevlin::ui
