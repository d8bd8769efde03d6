// Display names of keys and the text a key types on the current keyboard layout.
#pragma once

#include "platform/Identifiers.h"
#include "platform/KeyboardLayout.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace trevlin::KeyNames {

struct SpecialName {
    VirtualKeyCode keyCode;
    std::string_view name;
};

/// Names of keys that print nothing (or nothing worth showing).
inline constexpr std::array<SpecialName, 10> special{{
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
}};

/// The `special` name of a key, if it has one.
std::optional<std::string_view> specialName(VirtualKeyCode keyCode);

/// The text the key types on the current layout, with Shift alone or no modifier held: at most
/// four UTF-16 units of it. Absent when the key types nothing, or when what it types starts with
/// a control character (U+0000–U+001F, U+007F) or a function-key character (U+F700–U+F8FF).
std::optional<std::string> printable(KeyboardLayout& layout, VirtualKeyCode keyCode, bool shift);

/// The key's display name: its `special` name; else its printable text in upper case (the A key
/// gives "A"); else "Key " and the key code ("Key 105").
std::string name(KeyboardLayout& layout, VirtualKeyCode keyCode);

} // namespace trevlin::KeyNames
