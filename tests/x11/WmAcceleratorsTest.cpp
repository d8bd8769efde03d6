// Accelerator chords and GSettings string lists as the GNOME and xfwm4 settings write them.
#include "platform/x11/wm/Accelerators.h"

#include <gtest/gtest.h>

namespace trevlin::x11 {
namespace {

// The table expects the modifier and key names to match without regard to case, and <Mod1> to
// count as <Alt>. Hotkey 2 accepts Shift-Alt in either order or ISO_Left_Tab, and 6 accepts
// Above_Tab or grave. Any extra modifier, a missing modifier, or an unclosed or keyless chord does
// not match.
TEST(WmAccelerators, ChordsOfTheSwitcherHotkeysHoweverWritten) {
    struct Case {
        const char* accelerator;
        SymbolicHotKeyId hotkey;
        bool matches;
    };
    const Case cases[] = {
        {"<Alt>Tab", 1, true},           {"<Mod1>tab", 1, true},
        {"<Alt><Shift>Tab", 1, false},   {"<Super>Tab", 1, false},
        {"<Control><Alt>Tab", 1, false}, {"Tab", 1, false},
        {"<Shift><Alt>Tab", 2, true},    {"<Alt>ISO_Left_Tab", 2, true},
        {"<Alt>Tab", 2, false},          {"<Alt>Above_Tab", 6, true},
        {"<Alt>grave", 6, true},         {"<Shift><Alt>Above_Tab", 6, false},
        {"<Alt>Escape", 1, false},       {"<Alt", 1, false},
        {"<Alt>", 1, false},             {"<Alt>Tab", 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Accelerators::isChordOf(c.accelerator, c.hotkey), c.matches)
            << c.accelerator << " as hotkey " << c.hotkey;
}

// The parser takes the GSettings text form: single or double quotes, backslash escapes, spaces
// around brackets and commas, and the typed empty array "@as []".
TEST(WmAccelerators, StringListsReadAndWrittenAsGSettingsPrintsThem) {
    using List = std::vector<std::string>;
    EXPECT_EQ(Accelerators::parseStringList("['<Super>Tab', '<Alt>Tab']"),
              (List{"<Super>Tab", "<Alt>Tab"}));
    EXPECT_EQ(Accelerators::parseStringList("@as []"), List{});
    EXPECT_EQ(Accelerators::parseStringList(" [ \"a\" ,'b\\'c' ] "), (List{"a", "b'c"}));
    // Each malformed text gives nullopt rather than a partial list: empty input, a bare string, no
    // closing bracket, no comma, trailing text, a number, and a dangling escape.
    for (const char* bad : {"", "'a'", "['a'", "['a' 'b']", "['a'] x", "5", "['a\\"})
        EXPECT_EQ(Accelerators::parseStringList(bad), std::nullopt) << bad;
    // Printing and parsing again must give back the same list, including an apostrophe and a
    // backslash, so the printer must escape both.
    for (const List& list : {List{}, List{"<Alt>Tab"}, List{"it's", "back\\slash", "x"}})
        EXPECT_EQ(Accelerators::parseStringList(Accelerators::printStringList(list)), list);
    EXPECT_EQ(Accelerators::printStringList({"<Super>Tab", "<Alt>Tab"}),
              "['<Super>Tab', '<Alt>Tab']");
}

} // namespace
} // namespace trevlin::x11
