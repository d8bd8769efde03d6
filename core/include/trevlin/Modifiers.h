// The set of modifier keys a shortcut needs held: an option set over an 8-bit raw value, with the
// display symbols and the reading from a keyboard event's flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace trevlin {

// Modifier bits of a keyboard event's flags word. Only these four matter to us; the caps-lock,
// function and device-dependent bits are ignored on purpose.
namespace EventFlagMask {
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t alternate = 0x80000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t shift = 0x20000;
} // namespace EventFlagMask

struct Modifiers {
    std::uint8_t rawValue = 0;

    static const Modifiers command; // 1, "⌘"
    static const Modifiers option;  // 2, "⌥"
    static const Modifiers control; // 4, "⌃"
    static const Modifiers shift;   // 8, "⇧"

    constexpr Modifiers() = default;
    constexpr explicit Modifiers(std::uint8_t raw) : rawValue(raw) {}
    // The union of the listed members: Modifiers{Modifiers::command, Modifiers::shift}.
    constexpr Modifiers(std::initializer_list<Modifiers> members) {
        for (Modifiers m : members)
            rawValue = static_cast<std::uint8_t>(rawValue | m.rawValue);
    }

    // Reads the four modifiers from an event's flags; every other flag bit is ignored.
    static constexpr Modifiers fromEventFlags(std::uint64_t flags) {
        Modifiers result;
        if (flags & EventFlagMask::command) result.insert(Modifiers(1));
        if (flags & EventFlagMask::alternate) result.insert(Modifiers(2));
        if (flags & EventFlagMask::control) result.insert(Modifiers(4));
        if (flags & EventFlagMask::shift) result.insert(Modifiers(8));
        return result;
    }

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(Modifiers other) const {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    constexpr void insert(Modifiers other) {
        rawValue = static_cast<std::uint8_t>(rawValue | other.rawValue);
    }
    constexpr void remove(Modifiers other) {
        rawValue = static_cast<std::uint8_t>(rawValue & ~other.rawValue);
    }

    // The symbols of the members present, always in the order control, option, shift, command
    // ("⌃⌥⇧⌘"); the empty text when none is present.
    std::string symbols() const;

    friend constexpr Modifiers operator|(Modifiers a, Modifiers b) {
        return Modifiers(static_cast<std::uint8_t>(a.rawValue | b.rawValue));
    }
    friend constexpr Modifiers operator&(Modifiers a, Modifiers b) {
        return Modifiers(static_cast<std::uint8_t>(a.rawValue & b.rawValue));
    }
    friend constexpr bool operator==(Modifiers, Modifiers) = default;
};

inline constexpr Modifiers Modifiers::command{std::uint8_t{1}};
inline constexpr Modifiers Modifiers::option{std::uint8_t{2}};
inline constexpr Modifiers Modifiers::control{std::uint8_t{4}};
inline constexpr Modifiers Modifiers::shift{std::uint8_t{8}};

} // namespace trevlin

template <>
struct std::hash<trevlin::Modifiers> {
    std::size_t operator()(trevlin::Modifiers m) const noexcept {
        return std::hash<std::uint8_t>{}(m.rawValue);
    }
};
