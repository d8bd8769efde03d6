// Scheme and host of a URL, through uriparser.
#include "trevlin/WebURL.h"

#include <uriparser/Uri.h>

namespace trevlin {

namespace {

std::string lowerAscii(const char* first, const char* afterLast) {
    std::string text(first, afterLast);
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

// uriparser's ranges point into owned. Both parts are copied out by lowerAscii before owned goes
// away.
std::optional<WebURL> WebURL::parse(std::string_view text) {
    const std::string owned(text);
    UriUriA uri;
    const char* errorPosition = nullptr;
    if (uriParseSingleUriExA(&uri, owned.data(), owned.data() + owned.size(), &errorPosition) !=
        URI_SUCCESS) {
        return std::nullopt;
    }
    std::optional<WebURL> parsed;
    if (uri.scheme.first != nullptr && uri.hostText.first != nullptr &&
        uri.hostText.first != uri.hostText.afterLast) {
        parsed = WebURL{lowerAscii(uri.scheme.first, uri.scheme.afterLast),
                        lowerAscii(uri.hostText.first, uri.hostText.afterLast),
                        uri.userInfo.first != nullptr};
    }
    // The parsed members are freed on both the success and the rejection path, after everything
    // needed has been copied.
    uriFreeUriMembersA(&uri);
    return parsed;
}

} // namespace trevlin
