// The local send limit for issue reports.
#include "trevlin/IssueReportCooldown.h"

#include "trevlin/IssueReport.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace trevlin::IssueReportCooldown {

namespace {

constexpr double window = 3600;      // seconds of the rolling limit
constexpr double spacing = 30;       // seconds between two reports
constexpr std::size_t perWindow = 5; // reports per rolling hour

} // namespace

std::vector<double> recent(const std::vector<double>& sent, double now) {
    std::vector<double> kept;
    for (const double date : sent) {
        if (date <= now && now - date < window) kept.push_back(date);
    }
    std::stable_sort(kept.begin(), kept.end());
    return kept;
}

Decision check(const std::vector<double>& sent, double now) {
    const std::vector<double> dates = recent(sent, now);
    std::optional<double> bound;
    if (!dates.empty() && now - dates.back() < spacing) bound = dates.back() + spacing;
    if (dates.size() >= perWindow) {
        const double hourly = dates[dates.size() - perWindow] + window;
        bound = bound ? std::max(*bound, hourly) : hourly;
    }
    return bound ? Decision::wait(*bound) : Decision::allowed();
}

std::vector<double> record(const std::vector<double>& sent, double now) {
    std::vector<double> dates = recent(sent, now);
    dates.push_back(now);
    return dates;
}

std::string message(double waitUntil, double now) {
    const double minutes = std::ceil((waitUntil - now) / 60);
    std::string phrase = "in a minute";
    // A wait is never longer than an hour; the cap only keeps a strange input printable.
    if (minutes > 1)
        phrase =
            "in " + std::to_string(static_cast<long long>(std::min(minutes, 1e9))) + " minutes";
    return "You've just sent a report. Please try again " + phrase + ", or email " +
           std::string(IssueReport::supportEmail) + ".";
}

} // namespace trevlin::IssueReportCooldown
