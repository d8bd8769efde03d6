// Key display names and typed text, on the simulated U.S. layout and on layouts with unusual
// output.
#include "keyboard/KeyNames.h"

#include "platform/sim/UsKeyboardLayout.h"

#include <gtest/gtest.h>
#include <map>

namespace trevlin {
namespace {

TEST(KeyNamesTest, NamesOnTheUSLayout) {
    sim::UsKeyboardLayout layout;
    const std::pair<VirtualKeyCode, std::string> cases[] = {
        {48, "⇥"},
        {49, "Space"},
        {36, "↩"},
        {53, "⎋"},
        {51, "⌫"},
        {126, "↑"},
        {125, "↓"},
        {123, "←"},
        {124, "→"},
        {117, "⌦"},
        {0, "A"},
        {50, "`"},
        {18, "1"},
        {43, ","},
        {82, "0"},
        {105, "Key 105"}, // F13 types a function-key
                          // character
        {122, "Key 122"}, // F1
        {115, "Key 115"}, // Home
        {999, "Key 999"}, // no such key
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(KeyNames::name(layout, code), name) << code;
}

TEST(KeyNamesTest, PrintableTextOnTheUSLayout) {
    sim::UsKeyboardLayout layout;
    EXPECT_EQ(KeyNames::printable(layout, 0, false), "a");
    EXPECT_EQ(KeyNames::printable(layout, 0, true), "A");
    EXPECT_EQ(KeyNames::printable(layout, 18, true), "!");
    EXPECT_EQ(KeyNames::printable(layout, 49, false), " ");
    // Control characters and function-key characters type nothing printable.
    for (VirtualKeyCode code : {36, 48, 51, 53, 76, 123, 126, 117, 122, 71})
        EXPECT_EQ(KeyNames::printable(layout, code, false), std::nullopt) << code;
    EXPECT_EQ(KeyNames::printable(layout, 999, false), std::nullopt);
}

// A layout whose keys type whatever a test needs.
class TableLayout final : public KeyboardLayout {
public:
    explicit TableLayout(std::map<VirtualKeyCode, std::string> keys) : keys_(std::move(keys)) {}
    std::optional<std::string> text(VirtualKeyCode keyCode, bool) override {
        auto found = keys_.find(keyCode);
        if (found == keys_.end()) return std::nullopt;
        return found->second;
    }

private:
    std::map<VirtualKeyCode, std::string> keys_;
};

TEST(KeyNamesTest, UnusualLayoutOutput) {
    TableLayout layout({
        {1, "ß"},
        {2, "é"},
        {3, "abcdef"},              // cut at four UTF-16 units
        {4, "abc\xF0\x9F\x98\x80"}, // the emoji would straddle the cut: dropped whole
        {5, "\xF0\x9F\x98\x80!!x"}, // an emoji is two units
        {6, ""},                    // types nothing
        {7, "\x7F"},                // delete control
        {8, "\xEF\xA3\xBF"},        // U+F8FF, the last function-key character
        {9, "\xEF\xA4\x80"},        // U+F900, just past the range
        {10, "\xFF\xFE"},           // not UTF-8
        {11, "x\x01"},              // a control character after a printable one is kept
    });
    const std::pair<VirtualKeyCode, std::optional<std::string>> printable[] = {
        {1, "ß"},
        {2, "é"},
        {3, "abcd"},
        {4, "abc"},
        {5, "\xF0\x9F\x98\x80!!"},
        {6, std::nullopt},
        {7, std::nullopt},
        {8, std::nullopt},
        {9, "\xEF\xA4\x80"},
        {10, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {11, "x\x01"},
    };
    for (const auto& [code, text] : printable)
        EXPECT_EQ(KeyNames::printable(layout, code, false), text) << code;

    // Names are the full upper-case mapping, independent of the user's language.
    EXPECT_EQ(KeyNames::name(layout, 1), "SS");
    EXPECT_EQ(KeyNames::name(layout, 2), "É");
    EXPECT_EQ(KeyNames::name(layout, 6), "Key 6");
    EXPECT_EQ(KeyNames::name(layout, 8), "Key 8");
}

} // namespace
} // namespace trevlin
