// Virtual-time main queue: an ordered map of work keyed by due time and scheduling order.
#include "platform/sim/VirtualQueue.h"

#include <algorithm>

namespace trevlin::sim {

namespace {
// A repeating timer never fires more often than this, so a zero interval cannot stall time.
constexpr Seconds minimumInterval = 0.001;
} // namespace

Cancellable VirtualQueue::schedule(Seconds due, Seconds interval, std::function<void()> work) {
    auto handle = Cancellable::make();
    tasks_.emplace(Key{due, ++sequence_}, Task{std::move(work), handle, interval});
    return handle;
}

void VirtualQueue::async(std::function<void()> work) {
    schedule(now_, 0, std::move(work));
}

Cancellable VirtualQueue::asyncAfter(Seconds delay, std::function<void()> work) {
    return schedule(now_ + std::max<Seconds>(delay, 0), 0, std::move(work));
}

Cancellable VirtualQueue::repeating(Seconds interval, std::function<void()> work) {
    interval = std::max(interval, minimumInterval);
    return schedule(now_ + interval, interval, std::move(work));
}

std::size_t VirtualQueue::advance(Seconds seconds) {
    const Seconds end = now_ + std::max<Seconds>(seconds, 0);
    std::size_t ran = 0;
    while (!tasks_.empty() && ran < runawayLimit) {
        auto first = tasks_.begin();
        if (first->first.first > end) break;
        Task task = std::move(first->second);
        now_ = std::max(now_, first->first.first);
        tasks_.erase(first);
        if (task.handle.isCancelled()) continue;
        if (task.interval > 0) {
            // Reschedule before running, so the work may cancel its own timer.
            tasks_.emplace(Key{now_ + task.interval, ++sequence_},
                           Task{task.work, task.handle, task.interval});
        }
        ++ran;
        task.work();
    }
    if (ran < runawayLimit) now_ = std::max(now_, end);
    return ran;
}

std::size_t VirtualQueue::pendingCount() const {
    return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) {
        return !t.second.handle.isCancelled();
    }));
}

std::optional<Seconds> VirtualQueue::nextDue() const {
    for (const auto& [key, task] : tasks_)
        if (!task.handle.isCancelled()) return std::max<Seconds>(key.first - now_, 0);
    return std::nullopt;
}

} // namespace trevlin::sim
