// Modifier roles of keysyms and the flags of held keys.
#include "platform/x11/keyboard/ModifierRoles.h"

#include "platform/EventTap.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace trevlin::x11::ModifierRoles {

// Alt and Meta act as Command, Super and Hyper as Option; each side keeps its own role.
std::optional<ModifierRole> ofKeysym(std::uint32_t keysym) {
    switch (keysym) {
    case XKB_KEY_Alt_L:
    case XKB_KEY_Meta_L:
        return ModifierRole::leftCommand;
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_R:
        return ModifierRole::rightCommand;
    case XKB_KEY_Super_L:
    case XKB_KEY_Hyper_L:
        return ModifierRole::leftOption;
    case XKB_KEY_Super_R:
    case XKB_KEY_Hyper_R:
        return ModifierRole::rightOption;
    case XKB_KEY_Control_L:
        return ModifierRole::leftControl;
    case XKB_KEY_Control_R:
        return ModifierRole::rightControl;
    case XKB_KEY_Shift_L:
        return ModifierRole::leftShift;
    case XKB_KEY_Shift_R:
        return ModifierRole::rightShift;
    default:
        return std::nullopt; // ISO_Level3_Shift (AltGr) among them
    }
}

// Each role ORs its general mask and its device bit. Holding both Alts gives command plus both
// device bits. A role held twice sets the same bits again, and an empty set gives 0.
std::uint64_t flagsOf(const std::multiset<ModifierRole>& held) {
    using namespace eventFlags;
    std::uint64_t flags = 0;
    for (ModifierRole role : held) {
        switch (role) {
        case ModifierRole::leftCommand:
            flags |= command | leftCommandDevice;
            break;
        case ModifierRole::rightCommand:
            flags |= command | rightCommandDevice;
            break;
        case ModifierRole::leftOption:
            flags |= option | leftOptionDevice;
            break;
        case ModifierRole::rightOption:
            flags |= option | rightOptionDevice;
            break;
        case ModifierRole::leftControl:
            flags |= control | leftControlDevice;
            break;
        case ModifierRole::rightControl:
            flags |= control | rightControlDevice;
            break;
        case ModifierRole::leftShift:
            flags |= shift | leftShiftDevice;
            break;
        case ModifierRole::rightShift:
            flags |= shift | rightShiftDevice;
            break;
        }
    }
    return flags;
}

// Only the general masks are tested, so any side counts: right Control, left Alt and right Shift
// qualify. An extra held Super does not stop the chord.
bool isPanicChord(const std::multiset<ModifierRole>& held, std::uint32_t keysymPressed) {
    if (keysymPressed != XKB_KEY_Escape) return false;
    const std::uint64_t flags = flagsOf(held);
    using namespace eventFlags;
    return (flags & control) && (flags & command) && (flags & shift);
}

} // namespace trevlin::x11::ModifierRoles
