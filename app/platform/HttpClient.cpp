// Header lookup and the standard sentences of the HTTP port's errors.
#include "platform/HttpClient.h"

#include <algorithm>

namespace trevlin {

namespace {

// Folds ASCII letters only. The size check comes first, so the three-iterator std::equal never
// reads past the end of `b`.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Bytes outside 'A'–'Z' are left alone, so non-ASCII letters compare exactly: "É" does not
    // equal "é".
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::string HttpResponse::header(std::string_view name) const {
    // A linear scan where the first match wins, so a repeated header yields its earliest value.
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) return value;
    }
    // An absent header looks the same as one whose value is empty.
    return {};
}

std::string describe(HttpError error) {
    switch (error) {
    case HttpError::invalidURL:
        return "unsupported URL";
    case HttpError::hostNotFound:
        return "A server with the specified hostname could not be found.";
    case HttpError::cannotConnect:
        return "Could not connect to the server.";
    case HttpError::insecureConnection:
        return "A secure connection to the server could not be made.";
    case HttpError::timedOut:
        return "The request timed out.";
    case HttpError::redirectRefused:
        return "The server redirected to a location that is not allowed.";
    case HttpError::other:
        break;
    }
    // Reached for `other` and for any value outside the listed cases.
    return "The request failed.";
}

} // namespace trevlin
