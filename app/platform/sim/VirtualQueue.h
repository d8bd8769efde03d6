// A main queue in virtual time: nothing runs until the test lets time pass.
#pragma once

#include "platform/MainQueue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace trevlin::sim {

/// Work runs only inside `advance`, in order of due time and, for equal times, of scheduling.
/// Work scheduled while advancing runs in the same call when it falls due before its end.
class VirtualQueue final : public MainQueue {
public:
    explicit VirtualQueue(Seconds start = 1'700'000'000.0) : now_(start) {}

    Seconds now() const override { return now_; }
    void async(std::function<void()> work) override;
    Cancellable asyncAfter(Seconds delay, std::function<void()> work) override;
    Cancellable repeating(Seconds interval, std::function<void()> work) override;

    /// Lets `seconds` pass, running everything that falls due on the way (and at its end).
    /// Returns the number of work items run.
    std::size_t advance(Seconds seconds);
    /// Runs what is due now, including work that this queues for now.
    std::size_t runPending() { return advance(0); }
    /// Work waiting to run (cancelled work not counted).
    std::size_t pendingCount() const;
    /// Seconds until the next pending work falls due; empty when nothing is pending.
    std::optional<Seconds> nextDue() const;

    /// A work item that keeps queueing work for "now" would never let time pass; after this many
    /// items in one call, `advance` stops and leaves the rest queued.
    static constexpr std::size_t runawayLimit = 100'000;

private:
    struct Task {
        std::function<void()> work;
        Cancellable handle;
        Seconds interval = 0; // > 0 for repeating work
    };
    using Key = std::pair<Seconds, std::uint64_t>;

    Cancellable schedule(Seconds due, Seconds interval, std::function<void()> work);

    Seconds now_;
    std::uint64_t sequence_ = 0;
    std::map<Key, Task> tasks_;
};

} // namespace trevlin::sim
