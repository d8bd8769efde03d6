// The local limit on sending issue reports: at most one every 30 seconds and five in any rolling
// hour. Times are seconds since 1970; the stored list only ever keeps the last hour's sends.
#pragma once

#include <string>
#include <vector>

namespace trevlin::IssueReportCooldown {

struct Decision {
    enum class Kind { allowed, wait };

    Kind kind = Kind::allowed;
    double until = 0; // wait only: the earliest time the next report may go

    static Decision allowed() { return Decision{}; }
    static Decision wait(double until) { return Decision{Kind::wait, until}; }

    bool operator==(const Decision&) const = default;
};

// The send times within the hour before now, oldest first; times in the future (a clock that
// went back) and times an hour old or older are dropped.
std::vector<double> recent(const std::vector<double>& sent, double now);

// Whether a report may go now, and if not, until when to wait.
Decision check(const std::vector<double>& sent, double now);

// The list to store after sending at now.
std::vector<double> record(const std::vector<double>& sent, double now);

// "You've just sent a report. Please try again in …, or email …."
std::string message(double waitUntil, double now);

} // namespace trevlin::IssueReportCooldown
