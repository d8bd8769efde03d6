// Scheme and host of a URL, the facts the HTTP rules decide on.
#include "trevlin/WebURL.h"

#include <gtest/gtest.h>

namespace trevlin {
namespace {

TEST(WebURL, SchemeAndHostInLowerCaseOrNothing) {
    struct Case {
        const char* text;
        std::optional<WebURL> url;
    };
    // The scheme and host come back in lower case with port, path and brackets of an IPv6 literal
    // dropped; the flag records any user info. Text with no authority, an empty host, a relative
    // or bare path, or nothing at all gives no URL.
    const Case cases[] = {
        {"https://Updates.Trevlin.App/latest.json", WebURL{"https", "updates.trevlin.app", false}},
        {"HTTP://127.0.0.1:8080/report", WebURL{"http", "127.0.0.1", false}},
        {"https://[::1]:443/x", WebURL{"https", "::1", false}},
        {"https://user:pw@example.com/", WebURL{"https", "example.com", true}},
        {"https://user@example.com/", WebURL{"https", "example.com", true}},
        {"https:///path", std::nullopt},
        {"https:relative", std::nullopt},
        {"/just/a/path", std::nullopt},
        {"not a url", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebURL::parse(c.text), c.url) << c.text;
    }
}

} // namespace
} // namespace trevlin
