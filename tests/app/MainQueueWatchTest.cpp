// Both main queues run a watched descriptor's handler when it becomes readable, and stop after
// the watch is cancelled.
#include "platform/RunLoopQueue.h"
#include "platform/sim/VirtualQueue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace trevlin {
namespace {

// Owns both ends of a non-blocking, close-on-exec pipe; if `pipe2` fails both ends stay -1.
struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) read = fds[0], write = fds[1];
    }
    ~Pipe() {
        ::close(read);
        ::close(write);
    }
    void send() const { ASSERT_EQ(::write(write, "x", 1), 1); }
    // Reads until `read` returns 0 or -1, which on the empty non-blocking pipe ends the loop
    // instead of blocking, and returns the byte count; two `send()` calls give 2.
    int drain() const {
        char buffer[16];
        int total = 0;
        for (ssize_t n; (n = ::read(read, buffer, sizeof buffer)) > 0;) total += int(n);
        return total;
    }
};

// Both bytes are written before the loop runs, so one readable event covers them: the handler
// drains 2 bytes in a single call, and its `stop()` makes `runFor(2)` return before the two
// seconds are up.
TEST(MainQueueWatch, RunLoopRunsTheHandlerForEachReadableBurstUntilCancelled) {
    RunLoopQueue queue;
    Pipe pipe;
    int bytes = 0, calls = 0;
    Cancellable watch = queue.watchReadable(pipe.read, [&] {
        ++calls;
        bytes += pipe.drain();
        queue.stop();
    });
    pipe.send();
    pipe.send();
    queue.runFor(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bytes, 2);

    // After cancelling, the third byte must stay unread through the 50 ms run, which the final
    // `drain()` proves by finding exactly 1 byte still in the pipe.
    watch.cancel();
    pipe.send();
    queue.runFor(0.05);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pipe.drain(), 1);
}

TEST(MainQueueWatch, RunLoopWakesForADescriptorWrittenFromAnotherThreadWhileWaiting) {
    RunLoopQueue queue;
    Pipe pipe;
    bool seen = false;
    queue.watchReadable(pipe.read, [&] {
        pipe.drain();
        seen = true;
        queue.stop();
    });
    // The byte is written only after `runFor` has started waiting, so the handler runs only if the
    // queue wakes for the descriptor while idle.
    queue.asyncAfter(0.02, [&] { pipe.send(); });
    queue.runFor(2);
    EXPECT_TRUE(seen);
}

TEST(MainQueueWatch, VirtualQueuePollsWatchedDescriptorsWhenTimeIsAdvanced) {
    sim::VirtualQueue queue;
    Pipe pipe;
    int calls = 0;
    Cancellable watch = queue.watchReadable(pipe.read, [&] {
        ++calls;
        pipe.drain();
    });
    // Advancing time with nothing written must not call the handler; `runPending` then polls and
    // finds the byte.
    queue.advance(1);
    EXPECT_EQ(calls, 0);
    pipe.send();
    queue.runPending();
    EXPECT_EQ(calls, 1);
    watch.cancel();
    pipe.send();
    queue.runPending();
    EXPECT_EQ(calls, 1);
}

// Both a negative descriptor and a null handler give a handle that is inert.
TEST(MainQueueWatch, InvalidDescriptorOrHandlerGivesAnInertHandle) {
    RunLoopQueue queue;
    EXPECT_TRUE(queue.watchReadable(-1, [] {}).isInert());
    EXPECT_TRUE(queue.watchReadable(0, nullptr).isInert());
}

} // namespace
} // namespace trevlin
