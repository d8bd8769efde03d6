// Cleaning, validation and encoding of an issue report.
#include "trevlin/IssueReportDraft.h"

#include "IssueReportText.h"
#include "trevlin/IssueReport.h"
#include "trevlin/IssueReportPayload.h"

#include <nlohmann/json.hpp>

namespace trevlin {

namespace {

// Trims first, then keeps at most maxCharacters user-perceived characters (code points when ICU's
// break data is unavailable), so a cut never splits one in two.
std::string boundedText(std::string_view input, std::size_t maxCharacters) {
    return std::string(
        IssueReportText::characterPrefix(IssueReportText::trimmed(input), maxCharacters));
}

// An absent value still gives its key, written as JSON null rather than left out.
nlohmann::json textOrNull(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

} // namespace

IssueReportEnvironment::IssueReportEnvironment(std::string_view appVersion,
                                               std::string_view osVersion,
                                               std::optional<std::string_view> build)
    : appVersion(boundedText(appVersion, IssueReport::maxAppVersionLength)),
      osVersion(boundedText(osVersion, IssueReport::maxOSVersionLength)) {
    // A version that is empty after trimming is sent as "unknown", while a build that trims to
    // nothing is left unset.
    if (this->appVersion.empty()) this->appVersion = "unknown";
    if (this->osVersion.empty()) this->osVersion = "unknown";
    if (build) {
        std::string text = boundedText(*build, IssueReport::maxBuildLength);
        if (!text.empty()) this->build = std::move(text);
    }
}

std::optional<std::string> IssueReportPayload::encoded() const {
    // nlohmann's object keeps its keys sorted, which is the order the endpoint expects.
    const nlohmann::json object = {
        {"appVersion", appVersion}, {"build", textOrNull(build)}, {"email", textOrNull(email)},
        {"message", message},       {"osVersion", osVersion},
    };
    try {
        return object.dump();
    } catch (const nlohmann::json::exception&) {
        // Ill-formed UTF-8 cannot be written as JSON; never send a mangled report.
        return std::nullopt;
    }
}

std::string_view IssueReportDraft::trimmedMessage() const {
    return IssueReportText::trimmed(message);
}

std::optional<std::string_view> IssueReportDraft::trimmedEmail() const {
    const std::string_view text = IssueReportText::trimmed(email);
    // A blank or all-whitespace address counts as no address, which is allowed.
    if (text.empty()) return std::nullopt;
    return text;
}

std::size_t IssueReportDraft::messageLength() const {
    // Counts UTF-16 code units, not characters: a character outside the Basic Multilingual Plane,
    // such as most emoji, counts as two.
    return IssueReportText::utf16Length(trimmedMessage());
}

std::int64_t IssueReportDraft::remainingCharacters() const {
    // Signed so that an over-long text shows how far over it is: a message 5 units past the limit
    // gives -5.
    return static_cast<std::int64_t>(IssueReport::maxMessageLength) -
           static_cast<std::int64_t>(messageLength());
}

std::optional<IssueReportProblem> IssueReportDraft::problem() const {
    // Checks run in this order and only the first problem found is returned.
    if (trimmedMessage().empty()) return IssueReportProblem::emptyMessage;
    if (remainingCharacters() < 0) return IssueReportProblem::messageTooLong;
    const auto address = trimmedEmail();
    if (address && !IssueReport::isPlausibleEmail(*address)) {
        return IssueReportProblem::invalidEmail;
    }
    return std::nullopt;
}

std::variant<std::string, IssueReportProblem>
IssueReportDraft::requestBody(const IssueReportEnvironment& environment) const {
    // Nothing is encoded for a draft the form would reject.
    if (const auto found = problem()) return *found;
    IssueReportPayload payload;
    payload.appVersion = environment.appVersion;
    payload.build = environment.build;
    if (const auto address = trimmedEmail()) payload.email = std::string(*address);
    payload.message = std::string(trimmedMessage());
    payload.osVersion = environment.osVersion;
    std::optional<std::string> body = payload.encoded();
    // The byte cap is checked on the encoded body, since JSON escaping and multi-byte UTF-8 can
    // make it longer than the character limit alone suggests; an encoding failure is reported as
    // tooLarge too.
    if (!body || body->size() > IssueReport::maxBodyBytes) return IssueReportProblem::tooLarge;
    return std::move(*body);
}

} // namespace trevlin
