// Virtual key codes of the keys Trevlin treats specially. Key codes name physical key positions
// (the platform's published key-code table), not characters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace trevlin {

namespace KeyCode {
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t grave = 50; // the key left of 1 on the main row
// `delete` and `return` are C++ keywords, hence the Key suffix on these two.
inline constexpr std::uint16_t deleteKey = 51; // Delete (backspace)
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t comma = 43;
inline constexpr std::uint16_t period = 47;
inline constexpr std::uint16_t down = 125;
inline constexpr std::uint16_t up = 126;
inline constexpr std::uint16_t pageUp = 116;
inline constexpr std::uint16_t pageDown = 121;
inline constexpr std::uint16_t forwardDelete = 117;

// The keys 0, 1, … 9 of the main row, indexed by digit. The row is not in key-code order.
inline constexpr std::array<std::uint16_t, 10> digits{29, 18, 19, 20, 21, 23, 22, 26, 28, 25};

// The digit whose main-row key has this code; keypad digits are not digits here.
constexpr std::optional<int> digit(std::uint16_t keyCode) {
    for (int d = 0; d < 10; ++d) {
        if (digits[static_cast<std::size_t>(d)] == keyCode) return d;
    }
    return std::nullopt;
}
} // namespace KeyCode

} // namespace trevlin
