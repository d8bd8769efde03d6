// What the report endpoint's answer means for the user, and the sentence that says so. Every
// failure sentence offers the support address as the fallback.
#pragma once

#include <optional>
#include <string>

namespace trevlin {

struct IssueReportOutcome {
    enum class Kind { failed, sent, rateLimited, tooLarge, invalid };

    Kind kind = Kind::failed;
    bool retryable = false; // failed only: worth trying again later

    // From the HTTP status; no status (no response at all) is a retryable failure, as are
    // server errors.
    explicit IssueReportOutcome(std::optional<int> httpStatus);

    static IssueReportOutcome failed(bool retryable);
    static IssueReportOutcome sent();
    static IssueReportOutcome rateLimited();
    static IssueReportOutcome tooLarge();
    static IssueReportOutcome invalid();

    bool isSent() const { return kind == Kind::sent; }
    std::string message() const;

    bool operator==(const IssueReportOutcome&) const = default;

private:
    IssueReportOutcome(Kind kind, bool retryable) : kind(kind), retryable(retryable) {}
};

} // namespace trevlin
