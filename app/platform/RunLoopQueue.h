// A real main queue: an event loop with timers, run by one thread, fed from any thread and from
// signal handlers.
#pragma once

#include "platform/MainQueue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace trevlin {

/// The thread that calls `run()` is the main thread: every work item, timer and signal handler
/// runs there. `async`, `asyncAfter`, `repeating` and `stop` may be called from any thread.
class RunLoopQueue final : public MainQueue {
public:
    RunLoopQueue();
    ~RunLoopQueue() override;
    RunLoopQueue(const RunLoopQueue&) = delete;
    RunLoopQueue& operator=(const RunLoopQueue&) = delete;

    /// False when the loop's wake-up channel could not be opened; `run` then returns at once.
    bool isValid() const { return wakeRead_ >= 0; }

    Seconds now() const override;
    void async(std::function<void()> work) override;
    Cancellable asyncAfter(Seconds delay, std::function<void()> work) override;
    Cancellable repeating(Seconds interval, std::function<void()> work) override;
    Cancellable watchReadable(int fd, std::function<void()> onReadable) override;

    /// Runs work as it falls due until `stop` is called (from work or another thread).
    void run();
    /// Like `run`, but returns after `seconds` at the latest.
    void runFor(Seconds seconds);
    void stop();

    /// Runs `handler` on the loop when `signal` arrives. The signal's disposition is replaced by a
    /// handler that only wakes the loop, so the default action (ending the process) no longer
    /// happens. One loop per process may watch signals; false when another one does, or when the
    /// disposition cannot be changed.
    bool watchSignal(int signal, std::function<void()> handler);

private:
    using Clock = std::chrono::steady_clock;
    struct Task {
        std::function<void()> work;
        Cancellable handle;
        Clock::duration interval{}; // non-zero for repeating work
    };
    using Key = std::pair<Clock::time_point, std::uint64_t>;
    struct Watch {
        int fd;
        std::function<void()> onReadable;
        Cancellable handle;
    };

    Cancellable schedule(Clock::time_point due, Clock::duration interval,
                         std::function<void()> work);
    void wake();
    void loop(std::optional<Clock::time_point> deadline);
    void drainWakeups();
    /// Waits up to `timeoutMs` for a wake-up or a watched descriptor, then runs the handlers of
    /// the descriptors that became readable.
    void waitAndDispatch(int timeoutMs);

    mutable std::mutex mutex_;
    std::map<Key, Task> tasks_;
    std::map<int, std::function<void()>> signalHandlers_;
    std::map<std::uint64_t, Watch> watches_;
    std::uint64_t sequence_ = 0;
    bool stopping_ = false;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
};

} // namespace trevlin
