// A 128-bit universally unique identifier: random (version 4) creation and the standard
// hyphenated text form, written with upper-case hexadecimal digits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace trevlin {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    // A fresh random version-4 UUID (variant bits 10xx).
    static Uuid random();

    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F": 8-4-4-4-12 upper-case hexadecimal digits.
    std::string uuidString() const;

    // Parses the hyphenated 36-character form; hexadecimal digits of either case are accepted.
    // Anything else (braces, missing hyphens, other lengths) gives nullopt.
    static std::optional<Uuid> fromString(std::string_view text);

    friend bool operator==(const Uuid&, const Uuid&) = default;
};

} // namespace trevlin

template <>
struct std::hash<trevlin::Uuid> {
    std::size_t operator()(const trevlin::Uuid& u) const noexcept {
        std::size_t h = 1469598103934665603ULL;
        for (std::uint8_t b : u.bytes)
            h = (h ^ b) * 1099511628211ULL;
        return h;
    }
};
