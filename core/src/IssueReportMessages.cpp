// The sentences the report form shows for local problems and for the endpoint's answers.
#include "trevlin/IssueReport.h"
#include "trevlin/IssueReportOutcome.h"
#include "trevlin/IssueReportProblem.h"

namespace trevlin {

namespace {

// The shared closing offer of email support, ending the sentence with a full stop.
std::string orEmail() {
    return "or email " + std::string(IssueReport::supportEmail) + ".";
}

} // namespace

std::string message(IssueReportProblem problem) {
    switch (problem) {
    case IssueReportProblem::emptyMessage:
        return "Describe what happened.";
    case IssueReportProblem::messageTooLong:
        // The limit in the sentence comes from the same constant the draft checks against, counted
        // in UTF-16 units.
        return "Please keep the description to " + std::to_string(IssueReport::maxMessageLength) +
               " characters.";
    case IssueReportProblem::invalidEmail:
        return "That email address doesn't look right. Check it, or leave it empty.";
    case IssueReportProblem::tooLarge:
        // tooLarge breaks out to the return after the switch, which also answers any value the
        // cases do not name.
        break;
    }
    return "This report is too large to send. Please shorten it, " + orEmail();
}

IssueReportOutcome::IssueReportOutcome(std::optional<int> httpStatus) {
    // No status means no response arrived, which is worth retrying; 400, 413 and 429 get their own
    // kinds, and any other status fails, retryable only for 5xx: 503 gives a retry offer, 404 does
    // not.
    if (!httpStatus) {
        *this = failed(true);
    } else if (*httpStatus >= 200 && *httpStatus <= 299) {
        *this = sent();
    } else if (*httpStatus == 400) {
        *this = invalid();
    } else if (*httpStatus == 413) {
        *this = tooLarge();
    } else if (*httpStatus == 429) {
        *this = rateLimited();
    } else {
        *this = failed(*httpStatus >= 500 && *httpStatus <= 599);
    }
}

// Only a failure can be retryable; every other factory fixes the flag at false.
IssueReportOutcome IssueReportOutcome::failed(bool retryable) {
    return IssueReportOutcome(Kind::failed, retryable);
}
IssueReportOutcome IssueReportOutcome::sent() {
    return IssueReportOutcome(Kind::sent, false);
}
IssueReportOutcome IssueReportOutcome::rateLimited() {
    return IssueReportOutcome(Kind::rateLimited, false);
}
IssueReportOutcome IssueReportOutcome::tooLarge() {
    return IssueReportOutcome(Kind::tooLarge, false);
}
IssueReportOutcome IssueReportOutcome::invalid() {
    return IssueReportOutcome(Kind::invalid, false);
}

std::string IssueReportOutcome::message() const {
    switch (kind) {
    case Kind::sent:
        return "Thanks — your report was sent.";
    case Kind::failed:
        // A retryable failure points at the connection and offers a retry; otherwise only the
        // email address is offered.
        if (retryable) {
            return "Your report couldn't be sent. Check your connection and try again, " +
                   orEmail();
        }
        return "Your report couldn't be sent. Please email " +
               std::string(IssueReport::supportEmail) + ".";
    case Kind::rateLimited:
        return "Too many reports have been sent recently. Please try again later, " + orEmail();
    case Kind::tooLarge:
        return "This report is too large to send. Please shorten it, " + orEmail();
    case Kind::invalid:
        // invalid shares the closing return with any value outside the cases.
        break;
    }
    return "The report couldn't be accepted. Please check it and try again, " + orEmail();
}

} // namespace trevlin
