// The JSON object an issue report posts. All five keys are always written, in sorted order, with
// absent values as JSON null.
#pragma once

#include <optional>
#include <string>

namespace trevlin {

struct IssueReportPayload {
    std::string appVersion;
    std::optional<std::string> build;
    std::optional<std::string> email;
    std::string message;
    std::string osVersion;

    bool operator==(const IssueReportPayload&) const = default;

    // The compact JSON bytes, or nothing when the text cannot be encoded (ill-formed UTF-8).
    std::optional<std::string> encoded() const;
};

} // namespace trevlin
