#include "trevlin/AppIdentity.h"

#include "trevlin/TextCompare.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using trevlin::AppIdentity::key;

TEST(AppIdentity, KeyPrefersBundleThenExecutableThenName) {
    using O = std::optional<std::string_view>;
    struct Case {
        O bundle, path, name;
        std::string expected;
    };
    const Case cases[] = {
        {"com.apple.Safari", "/Applications/Safari.app/x", "Safari", "com.apple.Safari"},
        {"", "/opt/tool/bin/tool", "Tool", "exe:/opt/tool/bin/tool#Tool"},
        {std::nullopt, "/opt/tool/bin/tool", std::nullopt, "exe:/opt/tool/bin/tool"},
        {std::nullopt, "/opt/tool/bin/tool", "", "exe:/opt/tool/bin/tool"},
        {"", "", "Tool", "name:Tool"},
        {std::nullopt, std::nullopt, "Tool", "name:Tool"},
        {"", "", "", ""},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(key(c.bundle, c.path, c.name), c.expected);
    }
}

TEST(AppIdentity, KeysAreWellFormedUtf8AndStillTellEveryIdentityApart) {
    using namespace std::string_literals;
    // Linux paths are bytes: these are different programs.
    const std::string paths[] = {
        "/opt/caf\xE9/tool"s,         // Latin-1 é: not UTF-8
        "/opt/caf\xE8/tool"s,         // Latin-1 è
        "/opt/caf%E9/tool"s,          // what the first would look like escaped, taken literally
        "/opt/caf%25E9/tool"s,        // and that one escaped once more
        "/opt/caf\xC3\xA9/tool"s,     // UTF-8 é
        "/opt/caf\xED\xA0\x80/tool"s, // an encoded surrogate
        "/opt/\x00tool"s,             // a NUL is well-formed
    };
    std::vector<std::string> keys;
    for (const std::string& path : paths) {
        const std::string k = key(std::nullopt, path, "Tool");
        EXPECT_TRUE(trevlin::isValidUtf8(k)) << k;
        keys.push_back(k);
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());

    EXPECT_EQ(key(std::nullopt, "/opt/caf\xE9/tool", "Tool"), "exe:/opt/caf%E9/tool#Tool");
    EXPECT_EQ(key("100%", std::nullopt, std::nullopt), "100%25");
    // Well-formed keys without '%' are as they always were.
    EXPECT_EQ(key(std::nullopt, "/opt/caf\xC3\xA9/tool", std::nullopt),
              "exe:/opt/caf\xC3\xA9/tool");
}
