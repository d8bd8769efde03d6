/*
 * Builds the text a shortcut field shows for a shortcut: one prefix for each modifier held, in a
 * fixed order, then the key's name. The name comes first from the fixed table of keys that type
 * nothing, and otherwise from what the key types on the current keyboard layout.
 */
#include "ui/preferences/ShortcutDisplay.h"

#include "keyboard/KeyNames.h"
#include "trevlin/KeyCode.h"

#include <array>
#include <utility>

namespace trevlin::ui {

namespace {

// Keys that type nothing worth showing, by the names Linux desktops give them.
constexpr std::array<std::pair<std::uint16_t, const char*>, 10> linuxNames{{
    {KeyCode::tab, "Tab"},
    {KeyCode::space, "Space"},
    {KeyCode::returnKey, "Return"},
    {KeyCode::escape, "Esc"},
    {KeyCode::deleteKey, "Backspace"},
    {KeyCode::up, "Up"},
    {KeyCode::down, "Down"},
    {123, "Left"},
    {124, "Right"},
    {KeyCode::forwardDelete, "Delete"},
}};

} // namespace

std::string shortcutDisplayText(const Shortcut& shortcut, KeyboardLayout& layout) {
    std::string text;
    const Modifiers m = shortcut.modifiers;
    if (m.contains(Modifiers::control)) text += "Ctrl+";
    if (m.contains(Modifiers::command)) text += "Alt+";
    if (m.contains(Modifiers::shift)) text += "Shift+";
    if (m.contains(Modifiers::option)) text += "Super+";
    // The table is checked before the layout, so a shortcut on the Tab key with Control and Shift
    // held reads "Ctrl+Shift+Tab" and never a layout-given name for that key.
    for (const auto& [code, name] : linuxNames) {
        if (code == shortcut.keyCode) return text + name;
    }
    // Only keys missing from the table reach the layout, which turns the positional code into the
    // character that key types.
    return text + KeyNames::name(layout, shortcut.keyCode);
}

} // namespace trevlin::ui
