// The wanted set of disabled system hotkeys.
#include "switcher/SystemHotKeys.h"

#include "trevlin/KeyCode.h"
#include "trevlin/SymbolicHotKey.h"

#include <vector>

namespace trevlin::SystemHotKeys {

std::set<std::int32_t> wanted(const Settings& settings, bool tapWorking, bool paused,
                              bool recording) {
    std::set<std::int32_t> result;
    // An empty set means nothing is kept disabled, so a failed tap or a pause gives every switcher
    // hotkey back to the system.
    if (!tapWorking || paused) return result;

    std::vector<Shortcut> inForce;
    if (settings.searchShortcut) inForce.push_back(*settings.searchShortcut);
    for (const SwitcherConfig& config : settings.switchers) {
        // Shortcuts of disabled switchers are left out, so they never cause a system hotkey to be
        // turned off.
        if (!config.enabled) continue;
        if (config.next) inForce.push_back(*config.next);
        if (config.previous) inForce.push_back(*config.previous);
    }
    // While recording, every key counts as used. Example: an enabled switcher with next
    // Command-Tab makes uses(tab) true, so both Tab hotkeys go in the set; a grave shortcut with
    // only Option leaves the key-above-Tab hotkey alone.
    const auto uses = [&](std::uint16_t keyCode) {
        if (recording) return true;
        for (const Shortcut& s : inForce)
            if (s.keyCode == keyCode && s.modifiers.contains(Modifiers::command)) return true;
        return false;
    };
    if (uses(KeyCode::tab)) {
        result.insert(rawValue(SymbolicHotKey::commandTab));
        result.insert(rawValue(SymbolicHotKey::commandShiftTab));
    }
    if (uses(KeyCode::grave)) result.insert(rawValue(SymbolicHotKey::commandKeyAboveTab));
    return result;
}

void setSymbolicHotKey(WindowServer& windowServer, std::int32_t hotKey, bool enabled) {
    (void)windowServer.setSymbolicHotKeyEnabled(hotKey, enabled);
}

} // namespace trevlin::SystemHotKeys
