// Event loop over poll(2) and a self-pipe: other threads and signal handlers write one byte to
// wake it; timers are kept in an ordered map on the steady clock.
#include "platform/RunLoopQueue.h"

#include "platform/SignalPipe.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace trevlin {

namespace {

// Repeating work needs a non-zero interval, because a zero interval marks one-shot work in the
// loop; the floor also stops a zero interval from spinning.
constexpr auto minimumInterval = std::chrono::milliseconds(1);

// Negative delays count as zero, so asyncAfter(-2, work) is due at once.
std::chrono::steady_clock::duration toDuration(Seconds s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max<Seconds>(s, 0)));
}

} // namespace

// A non-blocking pipe lets wake never block and lets drainWakeups stop when it is empty; if pipe2
// fails, both ends stay -1 and the loop never runs.
RunLoopQueue::RunLoopQueue() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

// The signals are released before the write end is closed, so the signal handler stops writing to
// that descriptor before it can be closed and reused.
RunLoopQueue::~RunLoopQueue() {
    std::vector<int> numbers;
    for (const auto& entry : signalHandlers_) numbers.push_back(entry.first);
    signal_pipe::release(wakeWrite_, numbers);
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

// Wall-clock time for callers, while timers use the steady clock, which does not jump when the
// system time is changed.
Seconds RunLoopQueue::now() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Cancellable RunLoopQueue::schedule(Clock::time_point due, Clock::duration interval,
                                   std::function<void()> work) {
    auto handle = Cancellable::make();
    {
        std::lock_guard lock(mutex_);
        // The rising sequence number keeps every key unique and runs tasks due at the same instant
        // in the order they were scheduled.
        tasks_.emplace(Key{due, ++sequence_}, Task{std::move(work), handle, interval});
    }
    wake();
    return handle;
}

void RunLoopQueue::async(std::function<void()> work) {
    schedule(Clock::now(), {}, std::move(work));
}

Cancellable RunLoopQueue::asyncAfter(Seconds delay, std::function<void()> work) {
    return schedule(Clock::now() + toDuration(delay), {}, std::move(work));
}

Cancellable RunLoopQueue::repeating(Seconds interval, std::function<void()> work) {
    // For example, repeating(0, work) gets a 1 ms step.
    auto step = std::max<Clock::duration>(toDuration(interval), minimumInterval);
    return schedule(Clock::now() + step, step, std::move(work));
}

Cancellable RunLoopQueue::watchReadable(int fd, std::function<void()> onReadable) {
    if (fd < 0 || !onReadable) return {};
    auto handle = Cancellable::make();
    {
        std::lock_guard lock(mutex_);
        watches_.emplace(++sequence_, Watch{fd, std::move(onReadable), handle});
    }
    wake();
    return handle;
}

void RunLoopQueue::wake() {
    if (wakeWrite_ < 0) return;
    const unsigned char byte = 0;
    // A full pipe already holds a wake-up; nothing is lost by dropping this one.
    [[maybe_unused]] auto written = ::write(wakeWrite_, &byte, 1);
}

void RunLoopQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
}

void RunLoopQueue::run() {
    loop(std::nullopt);
}

void RunLoopQueue::runFor(Seconds seconds) {
    loop(Clock::now() + toDuration(seconds));
}

void RunLoopQueue::drainWakeups() {
    // The wake pipe is also the signal pipe: a byte of 0 means "look at the queue"; other values
    // are signal numbers.
    for (int signal : signal_pipe::drain(wakeRead_)) {
        if (signal == 0) continue;
        // The handler is copied out and run without the lock, so it may schedule work or stop the
        // loop.
        std::function<void()> handler;
        {
            std::lock_guard lock(mutex_);
            auto found = signalHandlers_.find(signal);
            if (found != signalHandlers_.end()) handler = found->second;
        }
        if (handler) handler();
    }
}

void RunLoopQueue::loop(std::optional<Clock::time_point> deadline) {
    if (wakeRead_ < 0) return;
    for (;;) {
        std::optional<Task> due;
        std::optional<Clock::time_point> next;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                stopping_ = false;
                return;
            }
            const auto now = Clock::now();
            // The deadline comes from runFor; run passes none.
            if (deadline && now >= *deadline) return;
            if (!tasks_.empty()) {
                auto first = tasks_.begin();
                if (first->first.first <= now) {
                    due = std::move(first->second);
                    tasks_.erase(first);
                    // Repeating work is queued again before it runs, timed from now and not from
                    // its due time, so a late run does not cause a burst; the work is copied
                    // because the due task still needs it.
                    if (!due->handle.isCancelled() && due->interval != Clock::duration{}) {
                        tasks_.emplace(Key{now + due->interval, ++sequence_},
                                       Task{due->work, due->handle, due->interval});
                    }
                } else {
                    next = first->first.first;
                }
            }
        }
        if (due) {
            // The work runs outside the lock so it can schedule or cancel; a cancel made after the
            // task was taken still stops it here.
            if (!due->handle.isCancelled()) due->work();
            // Due work keeps running before the loop waits again.
            continue;
        }
        auto until = next;
        if (deadline && (!until || *deadline < *until)) until = deadline;
        int timeout = -1;
        if (until) {
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now());
            // Rounding up keeps poll from waking just before a task is due and spinning: 0.3 ms
            // left gives 1 ms. The 60 s cap only bounds one wait, since the loop works out the
            // time again.
            timeout = static_cast<int>(std::clamp<std::int64_t>(wait.count(), 0, 60'000));
        }
        waitAndDispatch(timeout);
    }
}

void RunLoopQueue::waitAndDispatch(int timeoutMs) {
    // The wake pipe sits at index 0, so watch i in fds matches ids[i - 1].
    std::vector<pollfd> fds{{wakeRead_, POLLIN, 0}};
    std::vector<std::uint64_t> ids;
    {
        std::lock_guard lock(mutex_);
        for (auto it = watches_.begin(); it != watches_.end();) {
            if (it->second.handle.isCancelled()) {
                it = watches_.erase(it);
                continue;
            }
            fds.push_back({it->second.fd, POLLIN, 0});
            ids.push_back(it->first);
            ++it;
        }
    }
    // On a timeout or an interrupted poll, the loop works out what is due again.
    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
    if (fds[0].revents != 0) drainWakeups();
    for (std::size_t i = 1; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        std::function<void()> handler;
        Cancellable handle;
        {
            std::lock_guard lock(mutex_);
            auto found = watches_.find(ids[i - 1]);
            // Each watch is looked up again because the handler runs without the lock.
            if (found == watches_.end()) continue;
            handler = found->second.onReadable;
            handle = found->second.handle;
        }
        // A handler may cancel a watch that is later in this round.
        if (!handle.isCancelled()) handler();
    }
}

bool RunLoopQueue::watchSignal(int signal, std::function<void()> handler) {
    // A signal must fit in one pipe byte, and the pipe is claimed before the handler is stored.
    if (signal <= 0 || signal > 255 || !signal_pipe::claim(wakeWrite_)) return false;
    {
        std::lock_guard lock(mutex_);
        signalHandlers_[signal] = std::move(handler);
    }
    // The disposition changes only after the handler is stored, so the first signal finds it.
    return signal_pipe::forward(signal);
}

} // namespace trevlin
