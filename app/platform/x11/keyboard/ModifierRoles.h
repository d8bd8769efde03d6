// What a held key means as a modifier on a Linux desktop, and the event flags of the keys held.
// Command is Alt, Option is Super, Control is Control, Shift is Shift; left and right are told
// apart by the key itself (its keysym). A key the layout uses as AltGr (ISO_Level3_Shift) or as
// anything else is no modifier here: it never counts as Command.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

namespace trevlin::x11 {

enum class ModifierRole {
    leftCommand,
    rightCommand,
    leftOption,
    rightOption,
    leftControl,
    rightControl,
    leftShift,
    rightShift,
};

namespace ModifierRoles {

/// The role of a key by the keysym it has on the layout; empty for every other keysym.
std::optional<ModifierRole> ofKeysym(std::uint32_t keysym);

/// The event flags (command, option, control, shift masks and the left/right device bits) of a
/// set of held modifier keys.
std::uint64_t flagsOf(const std::multiset<ModifierRole>& held);

/// The panic chord: Control, Alt and Shift held (either side) when Escape goes down.
bool isPanicChord(const std::multiset<ModifierRole>& held, std::uint32_t keysymPressed);

} // namespace ModifierRoles

} // namespace trevlin::x11
