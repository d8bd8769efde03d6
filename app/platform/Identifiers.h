// Identifiers the platform hands out: processes, window-server windows and Spaces.
#pragma once

#include <cstdint>

namespace trevlin {

/// A process identifier (signed 32-bit, as the operating system gives it).
using Pid = std::int32_t;

/// A window-server window number. 0 never names a window.
using WindowNumber = std::uint32_t;

/// A Space (virtual desktop) identifier, unique across displays.
using SpaceId = std::uint64_t;

/// A symbolic hotkey of the window server (for example 1 for the system's Command-Tab).
using SymbolicHotKeyId = std::int32_t;

/// A virtual key code: names a physical key position, not a character.
using VirtualKeyCode = std::uint16_t;

/// Wall-clock time in seconds since 1970-01-01 UTC; intervals are plain seconds.
using Seconds = double;

} // namespace trevlin
