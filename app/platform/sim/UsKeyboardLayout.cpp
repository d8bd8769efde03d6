// Key table of the U.S. layout. Keys that type no character give the platform's control or
// private-use function-key characters, as a real layout reports them.
#include "platform/sim/UsKeyboardLayout.h"

namespace trevlin::sim {

namespace {

// One table row: a virtual key code and the UTF-8 text it types without and with Shift. The views
// point at string literals, so rows stay valid for the whole program. A row whose two columns
// match types the same text whatever the Shift state.
struct KeyText {
    VirtualKeyCode code;
    std::string_view plain;
    std::string_view shifted;
};

// Function-key characters are UTF-8 encodings of U+F700..U+F8FF.
constexpr KeyText table[] = {
    {0, "a", "A"},
    {1, "s", "S"},
    {2, "d", "D"},
    {3, "f", "F"},
    {4, "h", "H"},
    {5, "g", "G"},
    {6, "z", "Z"},
    {7, "x", "X"},
    {8, "c", "C"},
    {9, "v", "V"},
    {10, "§", "±"},
    {11, "b", "B"},
    {12, "q", "Q"},
    {13, "w", "W"},
    {14, "e", "E"},
    {15, "r", "R"},
    {16, "y", "Y"},
    {17, "t", "T"},
    {18, "1", "!"},
    {19, "2", "@"},
    {20, "3", "#"},
    {21, "4", "$"},
    {22, "6", "^"},
    {23, "5", "%"},
    {24, "=", "+"},
    {25, "9", "("},
    {26, "7", "&"},
    {27, "-", "_"},
    {28, "8", "*"},
    {29, "0", ")"},
    {30, "]", "}"},
    {31, "o", "O"},
    {32, "u", "U"},
    {33, "[", "{"},
    {34, "i", "I"},
    {35, "p", "P"},
    {36, "\r", "\r"},
    {37, "l", "L"},
    {38, "j", "J"},
    {39, "'", "\""},
    {40, "k", "K"},
    {41, ";", ":"},
    {42, "\\", "|"},
    {43, ",", "<"},
    {44, "/", "?"},
    {45, "n", "N"},
    {46, "m", "M"},
    {47, ".", ">"},
    {48, "\t", "\t"},
    {49, " ", " "},
    {50, "`", "~"},
    {51, "\b", "\b"},
    {53, "\x1b", "\x1b"},
    // Keypad.
    {65, ".", "."},
    {67, "*", "*"},
    {69, "+", "+"},
    {71, "\uF739", "\uF739"},
    {75, "/", "/"},
    {76, "\x03", "\x03"},
    {78, "-", "-"},
    {81, "=", "="},
    {82, "0", "0"},
    {83, "1", "1"},
    {84, "2", "2"},
    {85, "3", "3"},
    {86, "4", "4"},
    {87, "5", "5"},
    {88, "6", "6"},
    {89, "7", "7"},
    {91, "8", "8"},
    {92, "9", "9"},
    // Function keys F1..F20.
    {122, "\uF704", "\uF704"},
    {120, "\uF705", "\uF705"},
    {99, "\uF706", "\uF706"},
    {118, "\uF707", "\uF707"},
    {96, "\uF708", "\uF708"},
    {97, "\uF709", "\uF709"},
    {98, "\uF70A", "\uF70A"},
    {100, "\uF70B", "\uF70B"},
    {101, "\uF70C", "\uF70C"},
    {109, "\uF70D", "\uF70D"},
    {103, "\uF70E", "\uF70E"},
    {111, "\uF70F", "\uF70F"},
    {105, "\uF710", "\uF710"},
    {107, "\uF711", "\uF711"},
    {113, "\uF712", "\uF712"},
    {106, "\uF713", "\uF713"},
    {64, "\uF714", "\uF714"},
    {79, "\uF715", "\uF715"},
    {80, "\uF716", "\uF716"},
    {90, "\uF717", "\uF717"},
    // Navigation.
    {123, "\uF702", "\uF702"},
    {124, "\uF703", "\uF703"},
    {125, "\uF701", "\uF701"},
    {126, "\uF700", "\uF700"},
    {115, "\uF729", "\uF729"},
    {119, "\uF72B", "\uF72B"},
    {116, "\uF72C", "\uF72C"},
    {121, "\uF72D", "\uF72D"},
    {117, "\uF728", "\uF728"},
    {114, "\uF746", "\uF746"},
};

} // namespace

// Linear search in table order; the first row with this code decides. Codes with no row give no
// text: 52, for instance, sits between 51 and 53 and comes back empty.
std::optional<std::string> UsKeyboardLayout::text(VirtualKeyCode keyCode, bool shift) {
    // The text is copied into a new string, so the caller owns the result and the table is never
    // touched.
    for (const auto& key : table)
        if (key.code == keyCode) return std::string(shift ? key.shifted : key.plain);
    return std::nullopt;
}

// Reverse lookup by exact string comparison, so only a whole table entry matches: "ab" or "" finds
// nothing.
std::optional<std::pair<VirtualKeyCode, bool>>
UsKeyboardLayout::keyFor(std::string_view character) {
    // Letters, digits and punctuation come first in the table, so the main keys win over keypad.
    for (const auto& key : table) {
        // Within a row the plain column is checked before the shifted one, so text held by both
        // (the "\r" of code 36) comes back without Shift.
        if (key.plain == character) return std::pair{key.code, false};
        // Across rows the earlier row wins even through its shifted column: "+" is the shifted
        // text of code 24 and the plain text of keypad code 69, and comes back as {24, true}; "*"
        // likewise gives {28, true} over keypad 67.
        if (key.shifted == character) return std::pair{key.code, true};
    }
    return std::nullopt;
}

} // namespace trevlin::sim
