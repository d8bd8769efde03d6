/*
 * Checks the JSON form of Shortcut: which texts decode and to what value, how the key code and raw
 * modifier bits are encoded and round-tripped, and that equality and hashing depend on both the
 * key and the modifiers.
 */
#include "trevlin/Shortcut.h"

#include "trevlin/KeyCode.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unordered_set>

using namespace trevlin;

TEST(Shortcut, DecodingRules) {
    struct Case {
        const char* text;
        std::optional<Shortcut> expected;
    };
    // Key codes are accepted from 0 to 65535 and modifiers from 0 to 255, and an integral real
    // such as 48.0 also counts; fractions, negatives, numbers out of range or overflowing, text,
    // booleans, null, a missing key, an array and unterminated text all give nullopt, while extra
    // keys and key order make no difference.
    const Case cases[] = {
        {R"({"keyCode": 48, "modifiers": 1})", Shortcut{48, Modifiers::command}},
        {R"({"modifiers": 9, "keyCode": 50, "extra": [1]})", Shortcut{50, Modifiers(9)}},
        {R"({"keyCode": 0, "modifiers": 0})", Shortcut{0, Modifiers()}},
        {R"({"keyCode": 65535, "modifiers": 255})", Shortcut{65535, Modifiers(255)}},
        {R"({"keyCode": 48.0, "modifiers": 1})", Shortcut{48, Modifiers::command}},
        {R"({"keyCode": 65536, "modifiers": 1})", std::nullopt},
        {R"({"keyCode": -1, "modifiers": 1})", std::nullopt},
        {R"({"keyCode": 48.5, "modifiers": 1})", std::nullopt},
        {R"({"keyCode": 48, "modifiers": 256})", std::nullopt},
        {R"({"keyCode": 48, "modifiers": -8})", std::nullopt},
        {R"({"keyCode": "48", "modifiers": 1})", std::nullopt},
        {R"({"keyCode": 48, "modifiers": true})", std::nullopt},
        {R"({"keyCode": 48, "modifiers": null})", std::nullopt},
        {R"({"keyCode": 48})", std::nullopt},
        {R"({"modifiers": 1})", std::nullopt},
        {R"([48, 1])", std::nullopt},
        {R"({"keyCode": 1e400, "modifiers": 1})", std::nullopt},
        {R"({"keyCode": 48, "modifiers": 1)", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shortcut::fromJsonText(c.text), c.expected) << c.text;
}

TEST(Shortcut, EncodesKeyCodeAndRawModifiers) {
    Shortcut s{KeyCode::tab, {Modifiers::command, Modifiers::shift}};
    // Command with shift encodes as the raw value 9, while command alone decodes from 1 in the
    // cases above.
    EXPECT_EQ(s.toJson(), (nlohmann::json{{"keyCode", 48}, {"modifiers", 9}}));
    EXPECT_EQ(Shortcut::fromJsonText(s.toJsonText()), s);
}

TEST(Shortcut, EqualityAndHashingUseKeyAndModifiers) {
    // unordered_set needs a hash for Shortcut; an exact duplicate is refused, while changing
    // either the key or the modifiers gives a new element.
    std::unordered_set<Shortcut> set{Shortcut{48, Modifiers::command}};
    EXPECT_FALSE(set.insert(Shortcut{48, Modifiers::command}).second);
    EXPECT_TRUE(set.insert(Shortcut{48, Modifiers::option}).second);
    EXPECT_TRUE(set.insert(Shortcut{50, Modifiers::command}).second);
}
