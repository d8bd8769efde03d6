/*
 * Checks the four-flag modifier set. Raw bits 1, 2, 4 and 8 are command, option, control and
 * shift, and symbols always print in the order control, option, shift, command. The upper four raw
 * bits are ignored, event flags map onto the same four bits, and the set operations act like a
 * bitmask.
 */
#include "trevlin/Modifiers.h"

#include <gtest/gtest.h>

using trevlin::Modifiers;

TEST(Modifiers, SymbolsAlwaysInControlOptionShiftCommandOrder) {
    struct Case {
        std::uint8_t raw;
        const char* symbols;
    };
    // 9 is shift plus command and prints as ⇧⌘; 0xF0 and 0xF1 show that the upper bits are
    // dropped.
    const Case cases[] = {{0, ""},   {1, "⌘"},   {2, "⌥"},     {4, "⌃"},   {8, "⇧"},   {9, "⇧⌘"},
                          {3, "⌥⌘"}, {12, "⌃⇧"}, {15, "⌃⌥⇧⌘"}, {0xF0, ""}, {0xF1, "⌘"}};
    for (const auto& c : cases)
        EXPECT_EQ(Modifiers(c.raw).symbols(), c.symbols) << int(c.raw);
}

TEST(Modifiers, ReadFromEventFlagsIgnoringOtherBits) {
    struct Case {
        std::uint64_t flags;
        std::uint8_t raw;
    };
    // Each event flag maps to one raw bit, and caps lock, fn and device bits are dropped. A value
    // with every bit set except the four modifier bits still yields the empty set.
    const Case cases[] = {
        {0, 0},
        {0x100000, 1},
        {0x80000, 2},
        {0x40000, 4},
        {0x20000, 8},
        {0x1E0000, 15},
        {0x100000 | 0x10000 /* caps lock */ | 0x800000 /* fn */ | 0x108 /* device bits */, 1},
        {~(0x1E0000ULL), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Modifiers::fromEventFlags(c.flags), Modifiers(c.raw)) << std::hex << c.flags;
    }
}

TEST(Modifiers, SetOperations) {
    // Duplicate members collapse, so command and shift give 1 | 8 = 9.
    Modifiers m{Modifiers::command, Modifiers::shift, Modifiers::command};
    EXPECT_EQ(m.rawValue, 9);
    EXPECT_TRUE(m.contains(Modifiers::shift));
    // The empty set counts as contained in every set.
    EXPECT_TRUE(m.contains(Modifiers{}));
    EXPECT_FALSE(m.contains(Modifiers::shift | Modifiers::option));
    m.remove(Modifiers::shift);
    EXPECT_EQ(m, Modifiers::command);
    m.insert(Modifiers::control);
    EXPECT_EQ((m & Modifiers::control), Modifiers::control);
    EXPECT_TRUE(Modifiers{}.isEmpty());
}
