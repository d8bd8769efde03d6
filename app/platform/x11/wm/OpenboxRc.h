// openbox's own window-switching bindings in its rc file, as text. Trevlin takes a binding out of
// the file exactly as the user wrote it (the element with its indentation and line end) and later
// puts the very same bytes back where they were, found again by the text around them, so other
// edits the user made to the file meanwhile survive.
//
// The system hotkeys map to openbox chords: 1 is Alt-Tab, 2 Alt-Shift-Tab, 6 Alt-grave. A binding
// counts when a top-level `keybind` of the keyboard section has that chord, however written
// ("A-Tab", "Mod1-Tab", "S-A-Tab").
#pragma once

#include "platform/Identifiers.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevlin::x11::OpenboxRc {

/// One binding taken out: its bytes, where they were, and the text around them then.
struct Removal {
    std::string text;
    std::size_t offset = 0; // in the file as it was right after the removal
    std::string before;     // up to `anchorLength` bytes that preceded it
    std::string after;      // up to `anchorLength` bytes that followed it

    friend bool operator==(const Removal&, const Removal&) = default;
};

inline constexpr std::size_t anchorLength = 160;

/// Whether an openbox key attribute ("A-S-Tab") is the chord of a system hotkey.
bool isChordOf(std::string_view keyAttribute, SymbolicHotKeyId hotkey);

/// Whether the file binds the hotkey's chord.
bool binds(std::string_view rc, SymbolicHotKeyId hotkey);

/// Takes every top-level binding of the hotkey's chord out of `rc`, in file order; the removals
/// say how to put each back.
std::vector<Removal> remove(std::string& rc, SymbolicHotKeyId hotkey);

/// Puts one removal back: at its offset when the text around it is unchanged, else before the
/// text that followed it, else after the text that preceded it, else at the start of the keyboard
/// section. Nothing when the very same bytes are already there (put back before) — answers
/// whether the file changed. Removals of one hotkey go back in the reverse order of `remove`.
bool reinsert(std::string& rc, const Removal& removal);

} // namespace trevlin::x11::OpenboxRc
