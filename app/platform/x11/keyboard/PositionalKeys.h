// X keycodes and the positional key codes Trevlin stores. Settings name keys by position (the
// key left of 1, the key right of Caps Lock), so an X keycode is translated through its evdev
// position (X keycode = evdev code + 8) in one table, whatever the layout types on the key.
//
// Positions follow a Linux desktop: the Alt keys sit where the stored Command keys are, the
// Super keys where the Option keys are; Insert is the stored Help key.
#pragma once

#include "platform/Identifiers.h"

#include <cstdint>
#include <optional>

namespace trevlin::x11::PositionalKeys {

/// The stored key code of an X keycode; empty for keys without a position in the table.
std::optional<VirtualKeyCode> fromXKeycode(std::uint8_t xKeycode);
/// The X keycode of a stored key code; empty for codes without a key here (Fn, for instance).
std::optional<std::uint8_t> toXKeycode(VirtualKeyCode keyCode);

} // namespace trevlin::x11::PositionalKeys
