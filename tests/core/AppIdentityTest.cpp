#include "trevlin/AppIdentity.h"

#include <gtest/gtest.h>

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
