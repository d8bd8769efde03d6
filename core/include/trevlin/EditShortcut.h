// The standard edit actions reachable by Command-key equivalents in Trevlin's own windows.
#pragma once

#include <optional>
#include <string_view>

namespace trevlin {

enum class EditShortcut { cut, copy, paste, selectAll, undo, redo };

// The edit action for a key (its characters ignoring modifiers) with these modifiers held:
// Command without Option and Control; X, C, V, A, Z give cut, copy, paste, select all, undo,
// and Shift-Z redo (letters of either case). Anything else gives nullopt.
std::optional<EditShortcut> editShortcut(std::string_view key, bool command, bool shift,
                                         bool option, bool control);

} // namespace trevlin
