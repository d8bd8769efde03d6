/*
 * Checks editShortcut, which turns one key plus command, shift, option and control flags into a
 * standard edit command or into nothing.
 */
#include "trevlin/EditShortcut.h"

#include <gtest/gtest.h>

using namespace trevlin;

TEST(EditShortcut, CommandKeyEquivalents) {
    struct Case {
        const char* key;
        bool command, shift, option, control;
        std::optional<EditShortcut> expected;
    };
    // From these rows: command must be down, option or control rules out a match, and shift is
    // accepted only with z for redo. Letter case is ignored, and an empty or two-character key
    // gives nothing.
    const Case cases[] = {
        {"x", true, false, false, false, EditShortcut::cut},
        {"c", true, false, false, false, EditShortcut::copy},
        {"v", true, false, false, false, EditShortcut::paste},
        {"a", true, false, false, false, EditShortcut::selectAll},
        {"z", true, false, false, false, EditShortcut::undo},
        {"Z", true, true, false, false, EditShortcut::redo},
        {"z", true, true, false, false, EditShortcut::redo},
        {"V", true, false, false, false, EditShortcut::paste},
        {"Z", true, true, true, false, std::nullopt},
        {"c", true, false, false, true, std::nullopt},
        {"c", false, false, false, false, std::nullopt},
        {"c", true, true, false, false, std::nullopt},
        {"q", true, false, false, false, std::nullopt},
        {"", true, false, false, false, std::nullopt},
        {"cc", true, false, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editShortcut(c.key, c.command, c.shift, c.option, c.control), c.expected)
            << c.key << c.command << c.shift << c.option << c.control;
    }
}
