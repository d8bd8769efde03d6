// The tap health monitor's state machine.
#include "trevlin/TapHealthMonitor.h"

#include <algorithm>
#include <cmath>

namespace trevlin {

double TapHealthMonitor::backoff(int afterFailures) {
    if (afterFailures <= 0) return 0.0;
    const int exponent = std::min(afterFailures - 1, 30);
    return std::min(std::ldexp(1.0, exponent), maxBackoff);
}

TapStatus TapHealthMonitor::statusFromFailures() const {
    return failures_ >= failedAfter ? TapStatus::failed() : TapStatus::recovering(failures_);
}

void TapHealthMonitor::reset() {
    failures_ = 0;
    awaitingCreate_ = false;
    nextAttempt_.reset();
    reenableTried_ = false;
}

void TapHealthMonitor::recordFailure(double now) {
    awaitingCreate_ = false;
    ++failures_;
    // The back-off runs from the attempt that failed, not from when the failure was noticed.
    nextAttempt_ = lastAttempt_.value_or(now) + backoff(failures_);
}

TapActions TapHealthMonitor::evaluate(double now, const TapSnapshot& snapshot) {
    const TapStatus previous = status_;
    TapActions actions;
    if (!snapshot.trusted) {
        if (snapshot.tapExists) actions = {TapAction::destroyTap};
        reset();
        recentTimeouts_.clear();
        status_ = TapStatus::needsPermission();
    } else if (snapshot.tapExists && snapshot.tapEnabled) {
        reset();
        status_ = TapStatus::healthy();
        if (!previous.isHealthy())
            actions = {TapAction::claimSystemHotKeys, TapAction::clearWarning};
    } else if (snapshot.tapExists) {
        awaitingCreate_ = false;
        if (reenableTried_) {
            // Re-enabling did not take: start over with a fresh tap.
            reenableTried_ = false;
            actions = {TapAction::destroyTap, TapAction::createTap};
            awaitingCreate_ = true;
            nextAttempt_.reset();
            lastAttempt_ = now;
        } else {
            reenableTried_ = true;
            actions = {TapAction::reenableTap};
        }
        status_ = statusFromFailures();
    } else {
        // The previous creation did not produce a tap.
        if (awaitingCreate_) recordFailure(now);
        if (!nextAttempt_ || now >= *nextAttempt_) {
            actions = {TapAction::createTap};
            awaitingCreate_ = true;
            nextAttempt_.reset();
            lastAttempt_ = now;
        }
        status_ = statusFromFailures();
    }
    return complete(std::move(actions), previous);
}

TapActions TapHealthMonitor::tapDisabledByTimeout(double now) {
    const TapStatus previous = status_;
    std::erase_if(recentTimeouts_, [now](double time) { return !(now - time < flapWindow); });
    recentTimeouts_.push_back(now);
    TapActions actions;
    if (static_cast<int>(recentTimeouts_.size()) <= flapLimit) {
        actions = {TapAction::reenableTap};
    } else {
        // The tap keeps timing out: re-enabling it again would only repeat the stall, so it is
        // destroyed, counted as a failure and recreated after the back-off.
        recentTimeouts_.clear();
        reenableTried_ = false;
        awaitingCreate_ = false;
        lastAttempt_ = now;
        recordFailure(now);
        status_ = statusFromFailures();
        actions = {TapAction::destroyTap};
    }
    return complete(std::move(actions), previous);
}

TapActions TapHealthMonitor::complete(TapActions actions, const TapStatus& previous) const {
    if (status_.isHealthy()) return actions;
    // Whenever the tap is not working the system's own Command-Tab goes back first; it is taken
    // again only by the step that finds the tap healthy.
    const auto destroy = std::find(actions.begin(), actions.end(), TapAction::destroyTap);
    const auto split = destroy == actions.end() ? actions.begin() : destroy + 1;
    TapActions out(actions.begin(), split);
    out.push_back(TapAction::releaseSystemHotKeys);
    if (status_ != previous) out.push_back(TapAction::showWarning);
    out.insert(out.end(), split, actions.end());
    return out;
}

} // namespace trevlin
