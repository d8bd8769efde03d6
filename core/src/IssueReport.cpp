// Reply-address plausibility and endpoint choice for issue reports.
#include "trevlin/IssueReport.h"

#include "IssueReportText.h"
#include "trevlin/WebURL.h"

namespace trevlin::IssueReport {

namespace {

// http and https only, with a host. Plain http is accepted on purpose: the override exists to
// point a build at a staging or local server, and the sender says in the log each time a report
// leaves unencrypted. Credentials in a stored setting would travel with every report, so a URL
// with a user name or password is refused.
bool isUsableOverride(const std::string& text) {
    const auto url = WebURL::parse(text);
    return url && (url->isHttps() || url->isPlainHttp()) && !url->hasUserInfo;
}

} // namespace

bool isPlausibleEmail(std::string_view text) {
    // Byte length bounds the character count, so only long texts need counting.
    if (text.size() > maxEmailLength &&
        IssueReportText::characterCount(text, maxEmailLength) > maxEmailLength) {
        return false;
    }
    if (IssueReportText::containsWhitespace(text)) return false;

    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view domain = text.substr(at + 1);
    if (domain.find('@') != std::string_view::npos) return false;

    std::size_t labels = 0;
    std::string_view last;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = domain.find('.', start);
        last = domain.substr(start,
                             dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (last.empty()) return false;
        ++labels;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return labels >= 2 && IssueReportText::characterCount(last, 2) >= 2;
}

std::string endpoint(std::optional<std::string_view> override) {
    if (override) {
        const std::string text(IssueReportText::trimmed(*override));
        if (!text.empty() && isUsableOverride(text)) return text;
    }
    return std::string(defaultEndpoint);
}

} // namespace trevlin::IssueReport
