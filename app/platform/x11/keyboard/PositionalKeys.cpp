// The evdev-position table.
#include "platform/x11/keyboard/PositionalKeys.h"

#include <array>
#include <utility>

namespace trevlin::x11::PositionalKeys {

namespace {

constexpr std::uint8_t evdevOffset = 8;

// {evdev code, stored key code}.
constexpr std::array<std::pair<std::uint8_t, VirtualKeyCode>, 104> table{{
    {1, 53}, // Escape
    {2, 18},
    {3, 19},
    {4, 20},
    {5, 21},
    {6, 23},
    {7, 22},
    {8, 26},
    {9, 28},
    {10, 25},
    {11, 29}, // 1 … 9, 0
    {12, 27}, // minus
    {13, 24}, // equal
    {14, 51}, // Backspace: Delete
    {15, 48}, // Tab
    {16, 12},
    {17, 13},
    {18, 14},
    {19, 15},
    {20, 17},
    {21, 16},
    {22, 32},
    {23, 34},
    {24, 31},
    {25, 35}, // Q W E R T Y U I O P
    {26, 33},
    {27, 30}, // brackets
    {28, 36}, // Return
    {29, 59}, // left Control
    {30, 0},
    {31, 1},
    {32, 2},
    {33, 3},
    {34, 5},
    {35, 4},
    {36, 38},
    {37, 40},
    {38, 37},
    // A S D F G H J K L
    {39, 41}, // semicolon
    {40, 39}, // apostrophe
    {41, 50}, // grave: the key left of 1
    {42, 56}, // left Shift
    {43, 42}, // backslash
    {44, 6},
    {45, 7},
    {46, 8},
    {47, 9},
    {48, 11},
    {49, 45},
    {50, 46}, // Z X C V B N M
    {51, 43},
    {52, 47},
    {53, 44}, // comma, period, slash
    {54, 60}, // right Shift
    {55, 67}, // keypad *
    {56, 55}, // left Alt: Command
    {57, 49}, // Space
    {58, 57}, // Caps Lock
    {59, 122},
    {60, 120},
    {61, 99},
    {62, 118},
    {63, 96},
    {64, 97},
    {65, 98},
    {66, 100},
    {67, 101},
    {68, 109}, // F1 … F10
    {71, 89},
    {72, 91},
    {73, 92},
    {74, 78},
    {75, 86},
    {76, 87},
    {77, 88},
    {78, 69},
    {79, 83},
    {80, 84},
    {81, 85},
    {82, 82},
    {83, 65}, // keypad
    {86, 10}, // the ISO key beside left Shift
    {87, 103},
    {88, 111},  // F11, F12
    {96, 76},   // keypad Enter
    {97, 62},   // right Control
    {98, 75},   // keypad /
    {100, 54},  // right Alt: right Command (unless the layout makes it AltGr)
    {102, 115}, // Home
    {103, 126}, // Up
    {104, 116}, // Page Up
    {105, 123}, // Left
    {106, 124}, // Right
    {107, 119}, // End
    {108, 125}, // Down
    {109, 121}, // Page Down
    {110, 114}, // Insert: Help
    {111, 117}, // Delete: Forward Delete
    {113, 74},
    {114, 73},
    {115, 72}, // Mute, Volume Down, Volume Up
    {117, 81}, // keypad =
    {125, 58}, // left Super: Option
    {126, 61}, // right Super: right Option
}};

} // namespace

std::optional<VirtualKeyCode> fromXKeycode(std::uint8_t xKeycode) {
    if (xKeycode < evdevOffset) return std::nullopt;
    const auto evdev = static_cast<std::uint8_t>(xKeycode - evdevOffset);
    for (const auto& [code, key] : table)
        if (code == evdev) return key;
    return std::nullopt;
}

std::optional<std::uint8_t> toXKeycode(VirtualKeyCode keyCode) {
    for (const auto& [code, key] : table)
        if (key == keyCode) return static_cast<std::uint8_t>(code + evdevOffset);
    return std::nullopt;
}

} // namespace trevlin::x11::PositionalKeys
