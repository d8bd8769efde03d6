// The parts of an http(s) URL that decide where a request may go: its scheme and host, lower
// case, and whether it carries a user name or password.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trevlin {

struct WebURL {
    std::string scheme; // lower case
    std::string host;   // lower case; an IPv6 address without its brackets
    bool hasUserInfo = false;

    // An absolute URL with a scheme and a non-empty host; nothing otherwise. Never throws.
    static std::optional<WebURL> parse(std::string_view text);

    bool isHttps() const { return scheme == "https"; }
    bool isPlainHttp() const { return scheme == "http"; }

    bool operator==(const WebURL&) const = default;
};

} // namespace trevlin
