// The main queues: virtual time runs work in due order and only when time passes; the real-time
// loop runs work from other threads and signals on its own thread.
#include "platform/RunLoopQueue.h"
#include "platform/sim/VirtualQueue.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace trevlin {
namespace {

using sim::VirtualQueue;

TEST(SimVirtualQueue, RunsWorkInDueOrderThenSchedulingOrderOnlyWhenTimePasses) {
    VirtualQueue queue(100.0);
    std::string order;
    queue.asyncAfter(0.2, [&] { order += "c"; });
    queue.async([&] { order += "a"; });
    queue.asyncAfter(0.1, [&] { order += "b"; });
    queue.asyncAfter(0.2, [&] { order += "d"; });
    EXPECT_EQ(order, "");

    queue.advance(0.1);
    EXPECT_EQ(order, "ab");
    EXPECT_DOUBLE_EQ(queue.now(), 100.1);
    queue.advance(0.1);
    EXPECT_EQ(order, "abcd");
}

TEST(SimVirtualQueue, WorkSeesItsOwnDueTimeAndMayScheduleMoreWithinTheSameAdvance) {
    VirtualQueue queue(0.0);
    std::vector<double> seen;
    queue.asyncAfter(1.0, [&] {
        seen.push_back(queue.now());
        queue.asyncAfter(0.5, [&] { seen.push_back(queue.now()); });
        queue.async([&] { seen.push_back(queue.now()); });
    });
    queue.advance(2.0);
    EXPECT_EQ(seen, (std::vector<double>{1.0, 1.0, 1.5}));
    EXPECT_DOUBLE_EQ(queue.now(), 2.0);
}

TEST(SimVirtualQueue, CancelledWorkAndTimersDoNotRun) {
    VirtualQueue queue(0.0);
    int once = 0, ticks = 0;
    auto single = queue.asyncAfter(1.0, [&] { ++once; });
    auto timer = queue.repeating(2.0, [&] { ++ticks; });
    single.cancel();
    queue.advance(5.0); // ticks at 2 and 4
    EXPECT_EQ(once, 0);
    EXPECT_EQ(ticks, 2);
    timer.cancel();
    queue.advance(10.0);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST(SimVirtualQueue, TimerMayCancelItselfFromItsOwnWork) {
    VirtualQueue queue(0.0);
    int ticks = 0;
    Cancellable timer;
    timer = queue.repeating(1.0, [&] {
        if (++ticks == 3) timer.cancel();
    });
    queue.advance(10.0);
    EXPECT_EQ(ticks, 3);
}

TEST(SimVirtualQueue, WorkThatRequeuesItselfForeverDoesNotHangAdvance) {
    VirtualQueue queue(0.0);
    std::function<void()> again = [&] { queue.async(again); };
    queue.async(again);
    EXPECT_EQ(queue.advance(1.0), VirtualQueue::runawayLimit);
}

TEST(RunLoopQueue, RunsWorkPostedFromOtherThreadsInOrderUntilStopped) {
    RunLoopQueue loop;
    ASSERT_TRUE(loop.isValid());
    std::vector<int> seen;
    const auto mainThread = std::this_thread::get_id();
    bool allOnLoopThread = true;
    std::thread producer([&] {
        for (int i = 0; i < 50; ++i)
            loop.async([&, i] {
                allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == mainThread;
                seen.push_back(i);
            });
        loop.async([&] { loop.stop(); });
    });
    loop.run();
    producer.join();
    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(allOnLoopThread);
}

TEST(RunLoopQueue, TimersFireInDueOrderAndCancelledOnesNever) {
    RunLoopQueue loop;
    std::string order;
    loop.asyncAfter(0.04, [&] { order += "b"; });
    loop.asyncAfter(0.01, [&] { order += "a"; });
    auto cancelled = loop.asyncAfter(0.02, [&] { order += "x"; });
    cancelled.cancel();
    int ticks = 0;
    Cancellable timer;
    timer = loop.repeating(0.005, [&] {
        if (++ticks == 3) timer.cancel();
    });
    loop.asyncAfter(0.06, [&] { loop.stop(); });
    loop.run();
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(ticks, 3);
}

TEST(RunLoopQueue, RunForReturnsAfterItsTimeWithWorkStillPending) {
    RunLoopQueue loop;
    bool ran = false;
    loop.asyncAfter(30.0, [&] { ran = true; });
    loop.runFor(0.02);
    EXPECT_FALSE(ran);
}

TEST(RunLoopQueue, DeliversAWatchedSignalOnTheLoop) {
    RunLoopQueue loop;
    int received = 0;
    ASSERT_TRUE(loop.watchSignal(SIGUSR1, [&] {
        ++received;
        loop.stop();
    }));
    loop.async([] { std::raise(SIGUSR1); });
    loop.runFor(5.0);
    EXPECT_EQ(received, 1);
}

} // namespace
} // namespace trevlin
