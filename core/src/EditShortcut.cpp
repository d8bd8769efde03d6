// Command-key equivalents of the standard edit actions.
#include "trevlin/EditShortcut.h"

#include <string>

namespace trevlin {

std::optional<EditShortcut> editShortcut(std::string_view key, bool command, bool shift,
                                         bool option, bool control) {
    if (!command || option || control) return std::nullopt;
    // Only single ASCII letters map to actions, and no non-ASCII character lowercases to one of
    // them, so an ASCII lowercase is enough.
    if (key.size() != 1) return std::nullopt;
    char c = key[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (shift) {
        if (c == 'z') return EditShortcut::redo;
        return std::nullopt;
    }
    switch (c) {
    case 'x':
        return EditShortcut::cut;
    case 'c':
        return EditShortcut::copy;
    case 'v':
        return EditShortcut::paste;
    case 'a':
        return EditShortcut::selectAll;
    case 'z':
        return EditShortcut::undo;
    default:
        return std::nullopt;
    }
}

} // namespace trevlin
