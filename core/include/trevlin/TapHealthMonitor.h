// TapHealthMonitor: decides, from periodic snapshots and the tap's timeout reports, how to keep
// the keyboard tap alive: create, re-enable or recreate it with back-off, hand the system's own
// Command-Tab back while the tap is not working, and publish a status for the user.
//
// It never touches the operating system. Times are seconds on one clock chosen by the caller;
// a clock that never runs backwards keeps the back-off honest.
#pragma once

#include "trevlin/TapAction.h"
#include "trevlin/TapSnapshot.h"
#include "trevlin/TapStatus.h"

#include <optional>
#include <vector>

namespace trevlin {

class TapHealthMonitor {
public:
    static constexpr int failedAfter = 3;      // failures at which the status becomes `failed`
    static constexpr double maxBackoff = 30.0; // ceiling of the creation back-off, in seconds
    static constexpr int flapLimit = 5;        // timeouts tolerated inside the window
    static constexpr double flapWindow = 10.0; // age below which a timeout still counts

    TapHealthMonitor() = default;

    // One health check: what to do about the tap as it was seen at `now`.
    TapActions evaluate(double now, const TapSnapshot& snapshot);

    // The window server switched the tap off because its callback was too slow.
    TapActions tapDisabledByTimeout(double now);

    // Seconds to wait before the next creation after `afterFailures` failures: 1, 2, 4, 8, 16,
    // then 30 from the sixth failure on; 0 when nothing has failed.
    static double backoff(int afterFailures);

    const TapStatus& status() const { return status_; }
    int failures() const { return failures_; }
    bool awaitingCreate() const { return awaitingCreate_; }
    std::optional<double> lastAttempt() const { return lastAttempt_; }
    std::optional<double> nextAttempt() const { return nextAttempt_; }
    bool reenableTried() const { return reenableTried_; }
    const std::vector<double>& recentTimeouts() const { return recentTimeouts_; }

    friend bool operator==(const TapHealthMonitor&, const TapHealthMonitor&) = default;

private:
    TapStatus statusFromFailures() const;
    void reset();
    void recordFailure(double now);
    TapActions complete(TapActions actions, const TapStatus& previous) const;

    TapStatus status_ = TapStatus::healthy();
    int failures_ = 0;
    bool awaitingCreate_ = false;
    std::optional<double> lastAttempt_;
    std::optional<double> nextAttempt_;
    bool reenableTried_ = false;
    std::vector<double> recentTimeouts_;
};

} // namespace trevlin
