// Virtual-time main queue: an ordered map of work keyed by due time and scheduling order.
#include "platform/sim/VirtualQueue.h"

#include <algorithm>
#include <cmath>
#include <poll.h>
#include <vector>

namespace trevlin::sim {

namespace {
// A repeating timer never fires more often than this, so a zero interval cannot stall time.
constexpr std::int64_t minimumInterval = 1'000'000;
} // namespace

// `!(s > 0)` is also true for NaN, so NaN maps to 0. The cap of 1e18 ns lies well below the int64
// maximum, so it can still be added to `elapsed_`. `llround` rather than truncation makes 0.1 s
// exactly 100,000,000 ns.
VirtualQueue::Nanoseconds VirtualQueue::toNanoseconds(Seconds s) {
    // Negative, NaN and absurdly long delays are clamped rather than overflowing.
    if (!(s > 0)) return 0;
    if (s > 1e9) return static_cast<Nanoseconds>(1e18);
    return static_cast<Nanoseconds>(std::llround(s * 1e9));
}

// The key pairs the due time with a fresh sequence number, so equal due times run in scheduling
// order and no two keys collide. Cancelling the handle leaves the task in the map; `advance` drops
// it when it comes up.
Cancellable VirtualQueue::schedule(Nanoseconds due, Nanoseconds interval,
                                   std::function<void()> work) {
    auto handle = Cancellable::make();
    tasks_.emplace(Key{due, ++sequence_}, Task{std::move(work), handle, interval});
    return handle;
}

// Due at the current time, so it runs on the next `advance` or `runPending`, after anything
// already queued for that same time.
void VirtualQueue::async(std::function<void()> work) {
    schedule(elapsed_, 0, std::move(work));
}

Cancellable VirtualQueue::asyncAfter(Seconds delay, std::function<void()> work) {
    return schedule(elapsed_ + toNanoseconds(delay), 0, std::move(work));
}

// The first run comes one step from now, not at once. A zero or negative interval becomes
// 1,000,000 ns.
Cancellable VirtualQueue::repeating(Seconds interval, std::function<void()> work) {
    const auto step = std::max(toNanoseconds(interval), minimumInterval);
    return schedule(elapsed_ + step, step, std::move(work));
}

Cancellable VirtualQueue::watchReadable(int fd, std::function<void()> onReadable) {
    // An invalid descriptor or an empty function watches nothing and returns a default-constructed
    // handle.
    if (fd < 0 || !onReadable) return {};
    auto handle = Cancellable::make();
    watches_.emplace(++sequence_, Watch{fd, std::move(onReadable), handle});
    return handle;
}

// Cancelled watches are erased first, and the rest are polled together with a zero timeout. Any
// nonzero `revents` counts as readable, including error or hangup.
std::size_t VirtualQueue::dispatchReadable() {
    if (watches_.empty()) return 0;
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    for (auto it = watches_.begin(); it != watches_.end();) {
        if (it->second.handle.isCancelled()) {
            it = watches_.erase(it);
            continue;
        }
        fds.push_back({it->second.fd, POLLIN, 0});
        ids.push_back(it->first);
        ++it;
    }
    // A failed poll and nothing ready both give 0.
    if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0) return 0;
    std::size_t ran = 0;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        // Looked up again by id because an earlier handler in this loop may have cancelled this
        // watch.
        auto found = watches_.find(ids[i]);
        if (found == watches_.end() || found->second.handle.isCancelled()) continue;
        // Copied so the callable outlives its map entry, should the handler lead to that entry
        // being erased.
        auto handler = found->second.onReadable;
        ++ran;
        handler();
    }
    return ran;
}

// `end` is fixed from the time at entry. Readable handlers count toward `ran`, and so toward the
// runaway limit.
std::size_t VirtualQueue::advance(Seconds seconds) {
    const Nanoseconds end = elapsed_ + toNanoseconds(seconds);
    std::size_t ran = dispatchReadable();
    while (!tasks_.empty() && ran < runawayLimit) {
        auto first = tasks_.begin();
        if (first->first.first > end) break;
        Task task = std::move(first->second);
        // Time jumps to the task's due time before it runs, so `now()` inside the work reads that
        // time.
        elapsed_ = std::max(elapsed_, first->first.first);
        tasks_.erase(first);
        if (task.handle.isCancelled()) continue;
        // Rescheduled from its own due time, not from `end`. For `repeating(1)` at time 0,
        // `advance(3.5)` runs it at 1, 2 and 3, queues it for 4 and stops there.
        if (task.interval > 0) {
            // Reschedule before running, so the work may cancel its own timer.
            tasks_.emplace(Key{elapsed_ + task.interval, ++sequence_},
                           Task{task.work, task.handle, task.interval});
        }
        ++ran;
        task.work();
    }
    // When the limit was hit, time stays at the last task run, so the leftover work still runs at
    // its own time on the next call.
    if (ran < runawayLimit) elapsed_ = std::max(elapsed_, end);
    return ran;
}

// Only tasks are counted; readable watches are not.
std::size_t VirtualQueue::pendingCount() const {
    return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) {
        return !t.second.handle.isCancelled();
    }));
}

// The map is ordered by due time, so the first uncancelled entry is the earliest. Work already due
// gives 0, never a negative wait.
std::optional<Seconds> VirtualQueue::nextDue() const {
    for (const auto& [key, task] : tasks_)
        if (!task.handle.isCancelled())
            return static_cast<Seconds>(std::max<Nanoseconds>(key.first - elapsed_, 0)) * 1e-9;
    return std::nullopt;
}

} // namespace trevlin::sim
