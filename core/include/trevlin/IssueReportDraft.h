// An issue report as typed in the form: its cleaned values, what stands in the way of sending it,
// and the request body once nothing does.
#pragma once

#include "trevlin/IssueReportEnvironment.h"
#include "trevlin/IssueReportProblem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace trevlin {

struct IssueReportDraft {
    std::string message; // as typed
    std::string email;   // as typed

    bool operator==(const IssueReportDraft&) const = default;

    // Without white space and newlines at either end.
    std::string_view trimmedMessage() const;
    // Trimmed the same way; absent when nothing is left.
    std::optional<std::string_view> trimmedEmail() const;
    // UTF-16 code units of the trimmed message, the unit the limit is counted in.
    std::size_t messageLength() const;
    // Characters left under the limit; negative when over.
    std::int64_t remainingCharacters() const;

    // The first thing that stops sending: an empty message, a message over the limit, an
    // implausible address.
    std::optional<IssueReportProblem> problem() const;

    // The JSON bytes to post, or the problem that stops it. A body over the byte limit (or one
    // that cannot be encoded) is refused locally as tooLarge, so no request is made.
    std::variant<std::string, IssueReportProblem>
    requestBody(const IssueReportEnvironment& environment) const;
};

} // namespace trevlin
