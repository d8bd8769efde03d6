// The main queue on Qt's loop keeps the promises of the main-queue port: work runs later and in
// order, timers are on time and stop when cancelled, work posted from other threads runs on the
// loop's thread, descriptors and signals are watched, and nothing cancelled lingers.
#include "platform/qt/QtMainQueue.h"
#include "platform/RunLoopQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace trevlin::qt {
namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "qt_platform_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = [] {
        auto* existing = QCoreApplication::instance();
        return existing ? existing : new QCoreApplication(argc, argv);
    }();
    return *app;
}

/// Runs the loop as the program does, sleeping between events, until `done` holds or `seconds`
/// pass; whether `done` held.
bool runUntil(const std::function<bool()>& done, double seconds = 2) {
    QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    // Wakes the loop now and then, so the deadline is seen while nothing else happens.
    QTimer wake;
    wake.start(5);
    QEventLoop loop;
    while (!done()) {
        if (deadline.hasExpired()) return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

/// Runs the loop for `seconds`, whatever happens.
void runFor(double seconds) {
    runUntil([] { return false; }, seconds);
}

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) read = fds[0], write = fds[1];
    }
    ~Pipe() { close(); }
    void close() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
        read = write = -1;
    }
    void send() const { ASSERT_EQ(::write(write, "x", 1), 1); }
    int drain() const {
        char buffer[16];
        int total = 0;
        for (ssize_t n; (n = ::read(read, buffer, sizeof buffer)) > 0;) total += int(n);
        return total;
    }
};

class QtMainQueueTest : public ::testing::Test {
protected:
    // The application object first: the queue hooks into its event dispatcher.
    QCoreApplication& app = application();
    QtMainQueue queue;
};

TEST_F(QtMainQueueTest, AsyncWorkRunsLaterInOrderAndWorkFromOtherThreadsRunsOnTheLoopsThread) {
    std::vector<int> order;
    queue.async([&] { order.push_back(1); });
    queue.async([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty()) << "async ran before the caller returned";

    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> ranLater{false};
    QThread* mainThread = QThread::currentThread();
    std::thread other([&] {
        queue.async([&] { ranOnMain = QThread::currentThread() == mainThread; });
        queue.asyncAfter(0.01, [&] { ranLater = QThread::currentThread() == mainThread; });
    });
    other.join();
    ASSERT_TRUE(runUntil([&] { return order.size() == 2 && ranOnMain && ranLater; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(QtMainQueueTest, DelayedWorkWaitsItsDelayAndCancelledWorkNeverRuns) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    Clock::time_point ranAt{};
    bool cancelledRan = false;
    queue.asyncAfter(0.05, [&] { ranAt = Clock::now(); });
    queue.asyncAfter(0.02, [&] { cancelledRan = true; }).cancel();
    // A negative delay counts as none.
    bool negative = false;
    queue.asyncAfter(-3, [&] { negative = true; });
    ASSERT_TRUE(runUntil([&] { return ranAt != Clock::time_point{}; }));
    EXPECT_GE(ranAt - start, std::chrono::milliseconds(50));
    EXPECT_TRUE(negative);
    runFor(0.03);
    EXPECT_FALSE(cancelledRan);
    EXPECT_EQ(queue.liveTimerCount(), 0u) << "finished or cancelled timers were kept";
}

TEST_F(QtMainQueueTest, RepeatingWorkRunsUntilCancelledEvenFromItsOwnWork) {
    int ticks = 0;
    Cancellable timer;
    timer = queue.repeating(0.005, [&] {
        if (++ticks == 3) timer.cancel();
    });
    ASSERT_TRUE(runUntil([&] { return ticks >= 3; }));
    runFor(0.05);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(queue.liveTimerCount(), 0u);

    // Cancelled from outside, between two ticks: dropped before the loop sleeps again.
    int other = 0;
    Cancellable slow = queue.repeating(10, [&] { ++other; });
    runFor(0.01);
    EXPECT_EQ(queue.liveTimerCount(), 1u);
    slow.cancel();
    runFor(0.02);
    EXPECT_EQ(queue.liveTimerCount(), 0u) << "a cancelled timer would wake the process later";
    EXPECT_EQ(other, 0);
}

TEST_F(QtMainQueueTest, AWatchedDescriptorRunsItsHandlerUntilCancelledAndThenMayBeClosed) {
    Pipe pipe;
    int calls = 0, bytes = 0;
    Cancellable watch = queue.watchReadable(pipe.read, [&] {
        ++calls;
        bytes += pipe.drain();
    });
    runFor(0.02);
    EXPECT_EQ(calls, 0) << "ran without anything to read";
    pipe.send();
    pipe.send();
    ASSERT_TRUE(runUntil([&] { return bytes == 2; }));
    const int callsBefore = calls;

    watch.cancel();
    pipe.send();
    runFor(0.05);
    EXPECT_EQ(calls, callsBefore);
    EXPECT_EQ(pipe.drain(), 1);
    EXPECT_EQ(queue.liveWatchCount(), 0u);
    // The descriptor is the caller's again: closing it must not leave the loop polling it.
    pipe.close();
    runFor(0.02);

    EXPECT_TRUE(queue.watchReadable(-1, [] {}).isInert());
}

TEST_F(QtMainQueueTest, AWatchedSignalRunsItsHandlerOnTheLoopInsteadOfEndingTheProcess) {
    int arrivals = 0;
    ASSERT_TRUE(queue.watchSignal(SIGUSR1, [&] { ++arrivals; }));
    ::raise(SIGUSR1);
    ::raise(SIGUSR1);
    EXPECT_EQ(arrivals, 0) << "the handler ran inside the signal handler";
    ASSERT_TRUE(runUntil([&] { return arrivals == 2; }));

    // One queue per process owns the signals, whatever its kind.
    QtMainQueue second;
    EXPECT_FALSE(second.watchSignal(SIGUSR2, [] {}));
    RunLoopQueue plain;
    EXPECT_FALSE(plain.watchSignal(SIGUSR2, [] {}));
    EXPECT_FALSE(queue.watchSignal(0, [] {}));
}

TEST_F(QtMainQueueTest, NowIsWallClockTime) {
    const double system =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    EXPECT_NEAR(queue.now(), system, 1.0);
}

} // namespace
} // namespace trevlin::qt
