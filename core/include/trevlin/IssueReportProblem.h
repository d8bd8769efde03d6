// Why a drafted issue report cannot be sent, found before any request is made, with the sentence
// shown under the form.
#pragma once

#include <string>

namespace trevlin {

enum class IssueReportProblem {
    emptyMessage,
    messageTooLong,
    invalidEmail,
    tooLarge,
};

std::string message(IssueReportProblem problem);

} // namespace trevlin
