// Display symbols of a modifier set.
#include "trevlin/Modifiers.h"

namespace trevlin {

std::string Modifiers::symbols() const {
    // The platform's menus list modifiers in this fixed order whatever order they were pressed.
    std::string text;
    if (contains(control)) text += "⌃";
    if (contains(option)) text += "⌥";
    if (contains(shift)) text += "⇧";
    if (contains(command)) text += "⌘";
    return text;
}

} // namespace trevlin
