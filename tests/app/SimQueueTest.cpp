// The virtual-time main queue runs work in due order, and only when time passes.
#include "platform/sim/VirtualQueue.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trevlin {
namespace {

using sim::VirtualQueue;

// The queue starts at 100.0. async work is due immediately; asyncAfter work is due after the given
// delay. Nothing runs until advance. Then a, due now, runs before b at 100.1. c and d, both due at
// 100.2, run in the order they were scheduled.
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

// Work due at 1.0 sees now() equal to 1.0. What it schedules runs within the same advance: the
// async work first, since it is due at 1.0, then the work due at 1.5. The clock still ends at the
// full 2.0.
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
    // A repeating timer first fires one period after scheduling, so advance(5.0) runs it at 2 and
    // 4.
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
    // Declared before assignment so the callback can capture it by reference and cancel on its
    // third tick.
    Cancellable timer;
    timer = queue.repeating(1.0, [&] {
        if (++ticks == 3) timer.cancel();
    });
    queue.advance(10.0);
    EXPECT_EQ(ticks, 3);
}

TEST(SimVirtualQueue, WorkThatRequeuesItselfForeverDoesNotHangAdvance) {
    VirtualQueue queue(0.0);
    // again is captured by reference, so each run queues the same function due at the same
    // instant. advance stops and returns runawayLimit instead of looping.
    std::function<void()> again = [&] { queue.async(again); };
    queue.async(again);
    EXPECT_EQ(queue.advance(1.0), VirtualQueue::runawayLimit);
}

} // namespace
} // namespace trevlin
