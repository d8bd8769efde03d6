// openbox's rc file as text: which keybind elements are the system hotkeys' chords, taking them
// out, and putting back exactly the same bytes, also after the user edited the file meanwhile.
#include "platform/x11/wm/OpenboxRc.h"

#include <gtest/gtest.h>
#include <string>

namespace trevlin::x11 {
namespace {

// A user's file: a custom Alt-Tab (two actions, odd indentation, CRLF on one line), a
// Shift-Alt-Tab written the other way round, an Alt-Tab inside a comment and inside a chain.
const std::string userRc =
    "<?xml version=\"1.0\"?>\n"
    "<openbox_config>\n"
    "<keyboard>\n"
    "  <chainQuitKey>C-g</chainQuitKey>\n"
    "  <!-- <keybind key=\"A-Tab\"><action name=\"Exit\"/></keybind> -->\n"
    "  <keybind key=\"W-e\"><action name=\"Execute\"><command>kate</command></action></keybind>\n"
    "\t <keybind key=\"A-Tab\">\r\n"
    "    <action name=\"NextWindow\"><finalactions><action "
    "name=\"Focus\"/></finalactions></action>\n"
    "    <action name=\"Unshade\"/>\n"
    "  </keybind>\n"
    "  <keybind key=\"S-A-Tab\"><action name=\"PreviousWindow\"/></keybind>\n"
    "  <keybind key=\"C-a\"><keybind key=\"A-Tab\"><action name=\"Exit\"/></keybind></keybind>\n"
    "  <keybind key=\"Mod1-grave\"/>\n"
    "</keyboard>\n"
    "</openbox_config>\n";

TEST(WmOpenboxRc, ChordsOfTheSystemHotKeys) {
    struct Case {
        const char* key;
        SymbolicHotKeyId hotkey;
        bool matches;
    };
    const Case cases[] = {
        {"A-Tab", 1, true},      {"Mod1-Tab", 1, true}, {"A-tab", 1, true},
        {"A-S-Tab", 1, false},   {"C-A-Tab", 1, false}, {"W-Tab", 1, false},
        {"A-S-Tab", 2, true},    {"S-A-Tab", 2, true},  {"A-S-ISO_Left_Tab", 2, true},
        {"A-Tab", 2, false},     {"A-grave", 6, true},  {"Mod1-grave", 6, true},
        {"A-S-grave", 6, false}, {"Tab", 1, false},     {"A-Tab", 3, false},
        {"A-", 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenboxRc::isChordOf(c.key, c.hotkey), c.matches) << c.key << " " << c.hotkey;
}

TEST(WmOpenboxRc, RemovesOnlyTopLevelBindingsOutsideComments) {
    std::string rc = userRc;
    const auto removals = OpenboxRc::remove(rc, 1);
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0].text.rfind("\t <keybind key=\"A-Tab\">\r\n", 0), 0u)
        << "the element goes with its indentation";
    EXPECT_EQ(removals[0].text.back(), '\n') << "and its line end";
    EXPECT_FALSE(OpenboxRc::binds(rc, 1));
    EXPECT_NE(rc.find("<!-- <keybind key=\"A-Tab\">"), std::string::npos) << "comments stay";
    EXPECT_NE(rc.find("<keybind key=\"C-a\"><keybind key=\"A-Tab\">"), std::string::npos)
        << "a chain's inner binding is not the window manager's Alt-Tab";
    EXPECT_TRUE(OpenboxRc::binds(rc, 2));
    EXPECT_TRUE(OpenboxRc::binds(rc, 6)) << "self-closing elements count";
}

TEST(WmOpenboxRc, PuttingBackInAnyOrderGivesTheSameBytes) {
    for (bool reverse : {false, true}) {
        std::string rc = userRc;
        const auto one = OpenboxRc::remove(rc, 1);
        const auto two = OpenboxRc::remove(rc, 2);
        const auto six = OpenboxRc::remove(rc, 6);
        ASSERT_EQ(one.size() + two.size() + six.size(), 3u);
        if (reverse) {
            for (const auto* list : {&six, &two, &one})
                for (auto it = list->rbegin(); it != list->rend(); ++it)
                    EXPECT_TRUE(OpenboxRc::reinsert(rc, *it));
        } else {
            for (const auto* list : {&one, &two, &six})
                for (auto it = list->rbegin(); it != list->rend(); ++it)
                    EXPECT_TRUE(OpenboxRc::reinsert(rc, *it));
        }
        EXPECT_EQ(rc, userRc) << (reverse ? "reverse order" : "order of removal");
    }
}

TEST(WmOpenboxRc, PutBackAfterTheUserEditedTheFileAndNeverTwice) {
    std::string rc = userRc;
    const auto removals = OpenboxRc::remove(rc, 1);
    ASSERT_EQ(removals.size(), 1u);
    // Meanwhile the user adds a binding at the top of the section and changes the chain key.
    const std::string added = "  <keybind key=\"W-t\"><action name=\"Execute\"/></keybind>\n";
    rc.insert(rc.find("  <chainQuitKey>"), added);
    rc.replace(rc.find("C-g"), 3, "C-h");

    EXPECT_TRUE(OpenboxRc::reinsert(rc, removals[0]));
    std::string expected = userRc;
    expected.insert(expected.find("  <chainQuitKey>"), added);
    expected.replace(expected.find("C-g"), 3, "C-h");
    EXPECT_EQ(rc, expected);

    // A second restore (an interrupted one, repeated) changes nothing.
    EXPECT_FALSE(OpenboxRc::reinsert(rc, removals[0]));
    EXPECT_EQ(rc, expected);
}

TEST(WmOpenboxRc, AFileWithoutTheChordsIsLeftAlone) {
    std::string rc = "<openbox_config><keyboard><keybind key=\"W-e\"/></keyboard></openbox_config>";
    const std::string before = rc;
    EXPECT_TRUE(OpenboxRc::remove(rc, 1).empty());
    EXPECT_EQ(rc, before);
}

} // namespace
} // namespace trevlin::x11
