// The host services the simulated desktop's program runs with: the real-time event loop, POSIX
// processes and the system log.
#include "platform/PosixProcesses.h"
#include "platform/RunLoopQueue.h"
#include "platform/SystemLog.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace trevlin {
namespace {

// Fifty tasks and then a stop are posted from another thread. run, called on the main thread,
// processes them all in posting order on that same thread, so seen and the flag are only ever
// written there.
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

// Timers are posted out of order, yet a at 0.01 s runs before b at 0.04 s, and the cancelled one
// never runs. The stop at 0.06 s comes after both.
TEST(RunLoopQueue, TimersFireInDueOrderAndCancelledOnesNever) {
    RunLoopQueue loop;
    std::string order;
    loop.asyncAfter(0.04, [&] { order += "b"; });
    loop.asyncAfter(0.01, [&] { order += "a"; });
    auto cancelled = loop.asyncAfter(0.02, [&] { order += "x"; });
    cancelled.cancel();
    int ticks = 0;
    Cancellable timer;
    // The handle is captured by reference and assigned before the first tick, so the callback can
    // cancel its own timer on the third tick and ticks stays at 3.
    timer = loop.repeating(0.005, [&] {
        if (++ticks == 3) timer.cancel();
    });
    loop.asyncAfter(0.06, [&] { loop.stop(); });
    loop.run();
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(ticks, 3);
}

// runFor returns once its 0.02 s are up, even though a 30 s timer is still pending.
TEST(RunLoopQueue, RunForReturnsAfterItsTimeWithWorkStillPending) {
    RunLoopQueue loop;
    bool ran = false;
    loop.asyncAfter(30.0, [&] { ran = true; });
    loop.runFor(0.02);
    EXPECT_FALSE(ran);
}

// The signal is raised from a task on the loop, and the watcher runs on the loop and stops it. The
// five-second runFor bounds the wait if the signal never comes.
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

// Polls `condition` for up to five seconds.
template <class F>
bool eventually(F condition) {
    // 500 tries at 10 ms each come to about five seconds. The check after the loop gives the
    // condition one more chance after the last sleep.
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// The child's stdin, stdout and stderr must all point to /dev/null, checked through its /proc fd
// links. After SIGTERM, isChildRunning turns false, and the process is then collected, so isAlive
// is false as well.
TEST(PosixProcesses, ChildRunsWithNullStreamsAndIsCollectedWhenItEnds) {
    PosixProcesses processes;
    auto child = processes.launch("/bin/sleep", {"30"});
    ASSERT_TRUE(child);
    EXPECT_TRUE(processes.isChildRunning(*child));
    EXPECT_TRUE(processes.isAlive(*child));
    for (int fd : {0, 1, 2}) {
        const auto target = "/proc/" + std::to_string(*child) + "/fd/" + std::to_string(fd);
        EXPECT_EQ(std::filesystem::read_symlink(target).string(), "/dev/null") << fd;
    }
    EXPECT_TRUE(processes.kill(*child, SIGTERM));
    EXPECT_TRUE(eventually([&] { return !processes.isChildRunning(*child); }));
    EXPECT_FALSE(processes.isAlive(*child)) << "collected, not left as a zombie";
}

// /bin/true exits at once. The test waits until /proc stat shows it ended but not yet collected:
// the null signal still succeeds, yet isAlive reports it dead.
TEST(PosixProcesses, AnEndedProcessNotYetReapedIsNotAlive) {
    PosixProcesses processes;
    auto child = processes.launch("/bin/true", {});
    ASSERT_TRUE(child);
    // Not collected yet: the null signal still reaches it, but it has ended.
    const auto stat = "/proc/" + std::to_string(*child) + "/stat";
    ASSERT_TRUE(eventually([&] {
        std::ifstream in(stat);
        std::string line;
        return std::getline(in, line) && processStatSaysEnded(line);
    }));
    EXPECT_EQ(::kill(*child, 0), 0);
    EXPECT_FALSE(processes.isAlive(*child));
    EXPECT_FALSE(processes.isChildRunning(*child)); // collects it
}

// The state letter is read after the last closing parenthesis, and Z or X count as ended. In "4127
// (x) S) Z 1" the last ')' is followed by Z, so it is ended. A missing state, no space after the
// parenthesis or an empty line all give false.
TEST(PosixProcesses, ReadsTheStateAfterTheProcessName) {
    struct Case {
        const char* stat;
        bool ended;
    };
    const Case cases[] = {
        {"4127 (trevlin) S 1 4127 4127 0 -1", false},
        {"4127 (trevlin) R 1", false},
        {"4127 (trevlin) Z 1 4127", true},
        {"4127 (trevlin) X 1", true},
        {"4127 (a) Z (b) S 1", false}, // a name made to look like a state
        {"4127 (x) S) Z 1", true},     // the state follows the last parenthesis
        {"4127 (trevlin)", false},
        {"4127 (trevlin)Z", false},
        {"", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(processStatSaysEnded(k.stat), k.ended) << k.stat;
}

// A missing or empty path cannot be launched. Pids 0 and -1 are refused for both checks and
// signals. The own process counts as alive but not as a child, and executablePath matches
// /proc/self/exe.
TEST(PosixProcesses, RefusesWhatCannotBeOneProcess) {
    PosixProcesses processes;
    EXPECT_EQ(processes.launch("/nonexistent/trevlin", {}), std::nullopt);
    EXPECT_EQ(processes.launch("", {}), std::nullopt);
    for (Pid group : {0, -1}) {
        EXPECT_FALSE(processes.isAlive(group));
        EXPECT_FALSE(processes.kill(group, 0));
    }
    EXPECT_TRUE(processes.isAlive(processes.ownPid()));
    EXPECT_TRUE(processes.isAlive(1)) << "alive even where signalling it is not permitted";
    EXPECT_FALSE(processes.isChildRunning(processes.ownPid())) << "not a child";
    EXPECT_EQ(processes.executablePath(), std::filesystem::read_symlink("/proc/self/exe").string());
}

// Percent sequences must be written as text rather than expanded. The test passes as long as write
// returns without crashing.
TEST(SystemLog, WritesLinesWithoutTreatingThemAsFormats) {
    SystemLog log;
    log.write("Trevlin: title with %s and %n in it\nsecond half");
    SUCCEED();
}

} // namespace
} // namespace trevlin
