// The main queue on Qt's event loop: the program's one thread is the thread that runs the Qt
// application, and every work item, timer, descriptor watch and signal handler runs there.
#pragma once

#include "platform/MainQueue.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace trevlin::qt {

/// Create it on the thread that runs (or will run) the Qt event loop, after the application
/// object. `async`, `asyncAfter` and `repeating` may be called from any thread; the work still
/// runs on the queue's thread. Nothing runs while no event loop runs.
///
/// Cancelled timers and watches are dropped before the loop next goes to sleep, so a cancelled
/// watch never polls a descriptor its owner has closed and nothing wakes the process after
/// everything is cancelled.
class QtMainQueue final : public QObject, public MainQueue {
    Q_OBJECT

public:
    explicit QtMainQueue(QObject* parent = nullptr);
    ~QtMainQueue() override;

    Seconds now() const override;
    void async(std::function<void()> work) override;
    Cancellable asyncAfter(Seconds delay, std::function<void()> work) override;
    Cancellable repeating(Seconds interval, std::function<void()> work) override;
    Cancellable watchReadable(int fd, std::function<void()> onReadable) override;

    /// Runs `handler` on the queue's thread when `signal` arrives. The disposition is replaced
    /// by a handler that only writes the signal's number to a pipe, so the default action
    /// (ending the process) no longer happens. One queue per process may watch signals; false
    /// when another one does, or when the disposition cannot be changed.
    bool watchSignal(int signal, std::function<void()> handler);

    /// Timers and watches not yet dropped (for tests: cancelled ones go before the next sleep).
    std::size_t liveTimerCount() const { return timers_.size(); }
    std::size_t liveWatchCount() const { return watches_.size(); }

private:
    struct Timer {
        QTimer* timer;
        Cancellable handle;
    };
    struct Watch {
        QSocketNotifier* notifier;
        Cancellable handle;
    };

    /// On the queue's thread: starts the timer of `work`.
    void startTimer(std::uint64_t id, Seconds delay, bool repeats, std::function<void()> work,
                    Cancellable handle);
    void dropCancelled();
    void dropTimer(std::uint64_t id);
    void drainSignals();

    std::map<std::uint64_t, Timer> timers_;
    std::map<std::uint64_t, Watch> watches_;
    std::uint64_t sequence_ = 0;
    std::map<int, std::function<void()>> signalHandlers_;
    int signalRead_ = -1;
    int signalWrite_ = -1;
    QSocketNotifier* signalNotifier_ = nullptr;
};

} // namespace trevlin::qt
