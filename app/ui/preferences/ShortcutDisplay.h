// ShortcutDisplay: how a recorded shortcut reads on a shortcut field. Shortcuts are stored in the
// switcher's own terms (Command, Option, Control, Shift; positional key codes); on the Linux
// desktop the global keys behind them are Alt for Command and Super for Option, so the field names
// those, in the desktop's usual "Ctrl+Alt+Tab" form, and the key by what it types on the layout.
#pragma once

#include "platform/KeyboardLayout.h"
#include "trevlin/Shortcut.h"

#include <string>

namespace trevlin::ui {

/// "Ctrl+Alt+Shift+Super+" in that order for the modifiers held, then the key's name.
std::string shortcutDisplayText(const Shortcut& shortcut, KeyboardLayout& layout);

} // namespace trevlin::ui
