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
    explicit VirtualQueue(Seconds start = 1'700'000'000.0) : start_(start) {}

    Seconds now() const override { return start_ + static_cast<Seconds>(elapsed_) * 1e-9; }
    void async(std::function<void()> work) override;
    Cancellable asyncAfter(Seconds delay, std::function<void()> work) override;
    Cancellable repeating(Seconds interval, std::function<void()> work) override;
    /// Watched descriptors are real: `advance` polls them (without waiting) before it runs the
    /// work that is due, so a backend on a real connection can be driven in virtual time.
    Cancellable watchReadable(int fd, std::function<void()> onReadable) override;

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
    using Nanoseconds = std::int64_t;
    struct Task {
        std::function<void()> work;
        Cancellable handle;
        Nanoseconds interval = 0; // > 0 for repeating work
    };
    // Time is kept in whole nanoseconds since the start, so that delays add up exactly: two
    // advances of 0.1 s reach work due after 0.2 s.
    using Key = std::pair<Nanoseconds, std::uint64_t>;

    static Nanoseconds toNanoseconds(Seconds s);
    Cancellable schedule(Nanoseconds due, Nanoseconds interval, std::function<void()> work);
    std::size_t dispatchReadable();

    struct Watch {
        int fd;
        std::function<void()> onReadable;
        Cancellable handle;
    };
    std::map<std::uint64_t, Watch> watches_;

    Seconds start_;
    Nanoseconds elapsed_ = 0;
    std::uint64_t sequence_ = 0;
    std::map<Key, Task> tasks_;
};

} // namespace trevlin::sim
