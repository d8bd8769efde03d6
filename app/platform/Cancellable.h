// A handle to scheduled work or a subscription that its holder may cancel later.
#pragma once

#include <atomic>
#include <memory>

namespace trevlin {

/// Copies share one state, so any copy cancels. Dropping every copy does not cancel: scheduled
/// work and subscriptions outlive the handle unless cancelled (their callbacks hold their owners
/// weakly instead). Safe to cancel from any thread; a default-constructed handle is inert.
class Cancellable {
public:
    Cancellable() = default;

    /// A live handle; the scheduler keeps a copy and checks `isCancelled` before running.
    static Cancellable make() {
        Cancellable c;
        c.state_ = std::make_shared<std::atomic<bool>>(false);
        return c;
    }

    void cancel() const {
        if (state_) state_->store(true);
    }
    bool isCancelled() const { return !state_ || state_->load(); }
    bool isInert() const { return !state_; }

private:
    std::shared_ptr<std::atomic<bool>> state_;
};

} // namespace trevlin
