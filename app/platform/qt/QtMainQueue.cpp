// Timers are QTimers owned by the queue, descriptor watches QSocketNotifiers, and signals arrive
// through a self-pipe whose read end is one more notifier. Work from other threads is posted to
// the queue's thread as a queued call.
#include "platform/qt/QtMainQueue.h"

#include "platform/SignalPipe.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace trevlin::qt {

namespace {

// Qt counts in whole milliseconds; round up so work never runs before it is due.
int milliseconds(Seconds s) {
    const double ms = std::ceil(std::max<Seconds>(s, 0) * 1000.0);
    return static_cast<int>(std::min(ms, 2'000'000'000.0));
}

// A repeating timer fires at least a millisecond apart, as the run loop's does.
constexpr int minimumIntervalMs = 1;

// Short timers (animation frames, the panel's delay) must be on time; the long ones (health
// checks, the update check) may be coalesced by the system to save wake-ups.
Qt::TimerType timerType(int ms) {
    return ms < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer;
}

} // namespace

QtMainQueue::QtMainQueue(QObject* parent) : QObject(parent) {
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &QtMainQueue::dropCancelled);
    }
}

QtMainQueue::~QtMainQueue() {
    std::vector<int> numbers;
    for (const auto& entry : signalHandlers_) numbers.push_back(entry.first);
    signal_pipe::release(signalWrite_, numbers);
    delete signalNotifier_;
    if (signalRead_ >= 0) ::close(signalRead_);
    if (signalWrite_ >= 0) ::close(signalWrite_);
    for (auto& entry : timers_)
        delete entry.second.timer;
    for (auto& entry : watches_)
        delete entry.second.notifier;
}

Seconds QtMainQueue::now() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void QtMainQueue::async(std::function<void()> work) {
    if (!work) return;
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

Cancellable QtMainQueue::asyncAfter(Seconds delay, std::function<void()> work) {
    auto handle = Cancellable::make();
    if (!work) return handle;
    if (QThread::currentThread() == thread()) {
        startTimer(++sequence_, delay, false, std::move(work), handle);
    } else {
        QMetaObject::invokeMethod(
            this,
            [this, delay, work = std::move(work), handle]() mutable {
                startTimer(++sequence_, delay, false, std::move(work), handle);
            },
            Qt::QueuedConnection);
    }
    return handle;
}

Cancellable QtMainQueue::repeating(Seconds interval, std::function<void()> work) {
    auto handle = Cancellable::make();
    if (!work) return handle;
    if (QThread::currentThread() == thread()) {
        startTimer(++sequence_, interval, true, std::move(work), handle);
    } else {
        QMetaObject::invokeMethod(
            this,
            [this, interval, work = std::move(work), handle]() mutable {
                startTimer(++sequence_, interval, true, std::move(work), handle);
            },
            Qt::QueuedConnection);
    }
    return handle;
}

void QtMainQueue::startTimer(std::uint64_t id, Seconds delay, bool repeats,
                             std::function<void()> work, Cancellable handle) {
    if (handle.isCancelled()) return;
    int ms = milliseconds(delay);
    if (repeats) ms = std::max(ms, minimumIntervalMs);
    auto* timer = new QTimer(this);
    timer->setSingleShot(!repeats);
    timer->setTimerType(timerType(ms));
    timer->setInterval(ms);
    timers_.emplace(id, Timer{timer, handle});
    connect(timer, &QTimer::timeout, this, [this, id, repeats, work = std::move(work), handle] {
        if (!repeats) dropTimer(id);
        if (handle.isCancelled()) {
            dropTimer(id);
            return;
        }
        // The work may cancel its own handle or schedule more; it runs last.
        work();
    });
    timer->start();
}

void QtMainQueue::dropTimer(std::uint64_t id) {
    auto found = timers_.find(id);
    if (found == timers_.end()) return;
    found->second.timer->stop();
    // Deleted later: the timer may be the one whose timeout is running now.
    found->second.timer->deleteLater();
    timers_.erase(found);
}

Cancellable QtMainQueue::watchReadable(int fd, std::function<void()> onReadable) {
    if (fd < 0 || !onReadable) return {};
    auto handle = Cancellable::make();
    const std::uint64_t id = ++sequence_;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    watches_.emplace(id, Watch{notifier, handle});
    connect(notifier, &QSocketNotifier::activated, this,
            [onReadable = std::move(onReadable), handle] {
                if (!handle.isCancelled()) onReadable();
            });
    return handle;
}

void QtMainQueue::dropCancelled() {
    std::vector<std::uint64_t> timers;
    for (const auto& entry : timers_)
        if (entry.second.handle.isCancelled()) timers.push_back(entry.first);
    for (auto id : timers)
        dropTimer(id);
    for (auto it = watches_.begin(); it != watches_.end();) {
        if (it->second.handle.isCancelled()) {
            // Disabled at once, so the dispatcher stops polling the descriptor before its owner
            // closes it; the object goes on the next turn of the loop.
            it->second.notifier->setEnabled(false);
            it->second.notifier->deleteLater();
            it = watches_.erase(it);
        } else {
            ++it;
        }
    }
}

bool QtMainQueue::watchSignal(int signal, std::function<void()> handler) {
    if (signal <= 0 || signal > 255 || !handler) return false;
    if (signalRead_ < 0) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
        signalRead_ = fds[0];
        signalWrite_ = fds[1];
        signalNotifier_ = new QSocketNotifier(signalRead_, QSocketNotifier::Read, this);
        connect(signalNotifier_, &QSocketNotifier::activated, this, &QtMainQueue::drainSignals);
    }
    if (!signal_pipe::claim(signalWrite_)) return false;
    signalHandlers_[signal] = std::move(handler);
    return signal_pipe::forward(signal);
}

void QtMainQueue::drainSignals() {
    for (int signal : signal_pipe::drain(signalRead_)) {
        auto found = signalHandlers_.find(signal);
        if (found == signalHandlers_.end()) continue;
        auto handler = found->second; // a copy: the handler may replace itself
        handler();
    }
}

} // namespace trevlin::qt
