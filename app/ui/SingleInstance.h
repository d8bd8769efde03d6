// One Trevlin per X display and user. The first instance holds a lock file and listens on a
// local socket, both in the user's private runtime folder; a later launch finds the lock taken,
// tells the running instance to open again (which shows its preferences) and ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QLockFile;
class QSocketNotifier;

namespace trevlin::ui {

class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Role {
        primary,   // this process is the one instance; it listens for re-opens
        secondary, // another instance runs and was told to open again
        failed,    // neither: the runtime folder is unusable, or the other instance did not answer
    };

    /// The only message a running instance acts on.
    static constexpr const char* reopenMessage = "reopen\n";

    /// `folder` (private to the user) and `display` (":0", say) name the lock and the socket.
    SingleInstance(QString folder, QString display);
    ~SingleInstance() override;

    /// The user's runtime folder ($XDG_RUNTIME_DIR, or Qt's private fallback).
    static QString standardFolder();

    Role claim();
    QString socketPath() const { return base_ + QStringLiteral(".socket"); }
    QString lockPath() const { return base_ + QStringLiteral(".lock"); }

    /// Called on the main thread for each re-open a later launch asks for.
    std::function<void()> onReopen;

private:
    struct Connection;

    bool tellRunningInstance() const;
    bool listen();
    void acceptConnections();
    void readFrom(Connection& connection);
    void drop(const Connection& connection);

    QString base_;
    std::unique_ptr<QLockFile> lock_;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> listenerNotifier_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

} // namespace trevlin::ui
