// SymbolicHotKey: the window server's switching hotkeys that Trevlin turns off while it handles
// those key combinations itself. Everywhere else a hotkey travels as its raw 32-bit value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace trevlin {

enum class SymbolicHotKey : std::int32_t {
    commandTab = 1,
    commandShiftTab = 2,
    commandKeyAboveTab = 6,
};

inline constexpr std::array<SymbolicHotKey, 3> allSymbolicHotKeys = {
    SymbolicHotKey::commandTab, SymbolicHotKey::commandShiftTab,
    SymbolicHotKey::commandKeyAboveTab};

constexpr std::int32_t rawValue(SymbolicHotKey hotKey) {
    return static_cast<std::int32_t>(hotKey);
}

// The hotkey with this identifier, or nothing for any identifier Trevlin never touches.
constexpr std::optional<SymbolicHotKey> symbolicHotKey(std::int32_t raw) {
    for (const SymbolicHotKey hotKey : allSymbolicHotKeys)
        if (rawValue(hotKey) == raw) return hotKey;
    return std::nullopt;
}

} // namespace trevlin
