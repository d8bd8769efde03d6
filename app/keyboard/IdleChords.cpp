// The idle chords of the settings in force.
#include "keyboard/IdleChords.h"

#include "keyboard/KeyNames.h"
#include "trevlin/KeyCode.h"

#include <set>

namespace trevlin::IdleChords {

// Each of the four modifiers maps to its own event-flag bit, so an empty set gives 0; both `of`
// and `opensSwitcher` build their flags here, which keeps their chords comparable with each other.
std::uint64_t flagsOf(Modifiers modifiers) {
    std::uint64_t flags = 0;
    if (modifiers.contains(Modifiers::command)) flags |= eventFlags::command;
    if (modifiers.contains(Modifiers::option)) flags |= eventFlags::option;
    if (modifiers.contains(Modifiers::control)) flags |= eventFlags::control;
    if (modifiers.contains(Modifiers::shift)) flags |= eventFlags::shift;
    return flags;
}

std::vector<TapChord> of(const Settings& settings) {
    // The set orders the chords and drops repeats, so a search shortcut equal to a switcher's
    // `next` is listed once.
    std::set<TapChord> chords;
    if (settings.searchShortcut)
        chords.insert(
            {settings.searchShortcut->keyCode, flagsOf(settings.searchShortcut->modifiers)});
    for (const SwitcherConfig& config : settings.switchers) {
        if (!config.enabled || !config.next) continue;
        chords.insert({config.next->keyCode, flagsOf(config.next->modifiers)});
        // When `next` already holds Shift, this chord equals the one above and the set keeps one
        // copy.
        chords.insert({config.next->keyCode, flagsOf(config.next->modifiers | Modifiers::shift)});
    }
    // Every number-modifier set is paired with every digit key code, so two sets give twice as
    // many chords as there are digits, less any repeats.
    for (const Modifiers& modifiers : settings.numberModifiers)
        for (std::uint16_t digit : KeyCode::digits)
            chords.insert({digit, flagsOf(modifiers)});
    return {chords.begin(), chords.end()};
}

bool opensSwitcher(const Settings& settings, const TapChord& chord) {
    for (const SwitcherConfig& config : settings.switchers) {
        if (!config.enabled || !config.next || config.next->keyCode != chord.keyCode) continue;
        const std::uint64_t exact = flagsOf(config.next->modifiers);
        // Only an exact match counts: a chord with an extra modifier such as Control fails. When
        // `next` already holds Shift, `exact | shift` equals `exact`.
        if (chord.modifierFlags == exact || chord.modifierFlags == (exact | eventFlags::shift))
            return true;
    }
    return false;
}

std::string text(KeyboardLayout& layout, const TapChord& chord) {
    std::string out;
    // The prefixes always come in the order Ctrl, Alt, Super, Shift, whatever order the flags were
    // set in. For example, Command+Shift with the tab key gives "Alt+Shift+Tab".
    if (chord.modifierFlags & eventFlags::control) out += "Ctrl+";
    if (chord.modifierFlags & eventFlags::command) out += "Alt+";
    if (chord.modifierFlags & eventFlags::option) out += "Super+";
    if (chord.modifierFlags & eventFlags::shift) out += "Shift+";
    switch (chord.keyCode) {
    case KeyCode::tab:
        return out + "Tab";
    case KeyCode::space:
        return out + "Space";
    case KeyCode::returnKey:
        return out + "Return";
    case KeyCode::escape:
        return out + "Escape";
    // Tab, Space, Return and Escape are caught above, so they print as words rather than as their
    // glyphs from the `special` table. Any other key takes its special name, its upper-cased typed
    // text, or "Key " and the code.
    default:
        return out + KeyNames::name(layout, chord.keyCode);
    }
}

} // namespace trevlin::IdleChords
