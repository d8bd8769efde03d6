// Fast Search key detection from an event's flags, device-dependent bits included.
#include "keyboard/FastSearchKeyHold.h"

#include "platform/EventTap.h"
#include "trevlin/Modifiers.h"

namespace trevlin::FastSearchKeyHold {

std::optional<FastSearchKey> heldAlone(std::uint64_t flags) {
    Modifiers held = Modifiers::fromEventFlags(flags);
    held.remove(Modifiers::shift);

    if (flags & eventFlags::function) {
        if (held.isEmpty()) return FastSearchKey::function;
        return std::nullopt;
    }

    // Exactly one of the two physical keys, told apart by the device bits.
    const auto oneOf = [flags](std::uint64_t left, std::uint64_t right, FastSearchKey leftKey,
                               FastSearchKey rightKey) -> std::optional<FastSearchKey> {
        const bool l = flags & left;
        const bool r = flags & right;
        if (l == r) return std::nullopt;
        return l ? leftKey : rightKey;
    };
    if (held == Modifiers::command)
        return oneOf(eventFlags::leftCommandDevice, eventFlags::rightCommandDevice,
                     FastSearchKey::leftCommand, FastSearchKey::rightCommand);
    if (held == Modifiers::option)
        return oneOf(eventFlags::leftOptionDevice, eventFlags::rightOptionDevice,
                     FastSearchKey::leftOption, FastSearchKey::rightOption);
    return std::nullopt;
}

} // namespace trevlin::FastSearchKeyHold
