// Key bindings written the GTK way ("<Alt>Tab", "<Shift><Alt>Above_Tab", "<Primary>q"), as xfwm4
// and the GNOME window managers store them, and the string lists of GSettings' text form
// ("['<Super>Tab', '<Alt>Tab']", "@as []").
#pragma once

#include "platform/Identifiers.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevlin::x11::Accelerators {

/// Whether an accelerator is the chord of a system hotkey: 1 is Alt-Tab, 2 Alt-Shift-Tab, 6
/// Alt-grave (the key above Tab), whatever the order or spelling of the modifiers.
bool isChordOf(std::string_view accelerator, SymbolicHotKeyId hotkey);

/// The strings of a GSettings string array in its text form; empty when the text is not one.
std::optional<std::vector<std::string>> parseStringList(std::string_view text);
/// The text form of a string array, as GSettings prints it.
std::string printStringList(const std::vector<std::string>& list);

} // namespace trevlin::x11::Accelerators
