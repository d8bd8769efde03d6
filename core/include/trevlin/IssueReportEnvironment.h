// The facts about the running app that travel with an issue report, cleaned and bounded so a
// strange bundle or OS string cannot bloat or break the payload.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trevlin {

struct IssueReportEnvironment {
    std::string appVersion;           // "unknown" when empty
    std::string osVersion;            // "unknown" when empty
    std::optional<std::string> build; // absent when empty

    // Each input is trimmed of white space and newlines and cut to its maximum length in
    // characters (40, 80, 40).
    IssueReportEnvironment(std::string_view appVersion, std::string_view osVersion,
                           std::optional<std::string_view> build);

    bool operator==(const IssueReportEnvironment&) const = default;
};

} // namespace trevlin
