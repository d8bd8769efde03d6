// Which of the system's own switcher hotkeys must be off while Trevlin works, and the window
// server call that switches one.
#pragma once

#include "platform/WindowServer.h"
#include "trevlin/Settings.h"

#include <cstdint>
#include <set>

namespace trevlin::SystemHotKeys {

/// The symbolic hotkeys to keep disabled. Empty unless `tapWorking` (the tap exists and the
/// window server reports it enabled) and not `paused`. Otherwise Command-Tab and
/// Command-Shift-Tab (1, 2) when Tab is used, and Command-key-above-Tab (6) when that key is
/// used: a key is used while a shortcut `recording` runs (the recorder must receive every
/// combination), or when the search shortcut or an enabled switcher's `next` or `previous`
/// shortcut has that key code with Command among its modifiers.
std::set<std::int32_t> wanted(const Settings& settings, bool tapWorking, bool paused,
                              bool recording);

/// Switches one system hotkey on or off, ignoring the window server's answer: a failure leaves
/// nothing better to do.
void setSymbolicHotKey(WindowServer& windowServer, std::int32_t hotKey, bool enabled);

} // namespace trevlin::SystemHotKeys
