// Reply-address plausibility and endpoint choice for issue reports.
#include "trevlin/IssueReport.h"

#include "IssueReportText.h"

#include <uriparser/Uri.h>

namespace trevlin::IssueReport {

namespace {

std::string lowerAscii(const char* first, const char* afterLast) {
    std::string text(first, afterLast);
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool isLoopback(const UriUriA& uri, const std::string& host) {
    if (uri.hostData.ip4 != nullptr) return uri.hostData.ip4->data[0] == 127;
    if (uri.hostData.ip6 != nullptr) {
        const unsigned char* bytes = uri.hostData.ip6->data;
        for (int i = 0; i < 15; ++i) {
            if (bytes[i] != 0) return false;
        }
        return bytes[15] == 1;
    }
    return host == "localhost";
}

bool isUsableOverride(const std::string& text) {
    UriUriA uri;
    const char* errorPosition = nullptr;
    if (uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &errorPosition) !=
        URI_SUCCESS) {
        return false;
    }
    bool usable = false;
    if (uri.scheme.first != nullptr && uri.hostText.first != nullptr &&
        uri.hostText.first != uri.hostText.afterLast && uri.userInfo.first == nullptr) {
        const std::string scheme = lowerAscii(uri.scheme.first, uri.scheme.afterLast);
        const std::string host = lowerAscii(uri.hostText.first, uri.hostText.afterLast);
        usable = scheme == "https" || (scheme == "http" && isLoopback(uri, host));
    }
    uriFreeUriMembersA(&uri);
    return usable;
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
