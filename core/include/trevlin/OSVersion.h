// An operating-system version such as 14.2 or 14.2.1: parsed from text, ordered, and printed the
// way the update alert shows it.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trevlin {

struct OSVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0; // 0 when the text has only two components

    // Two or three dot-separated pieces of decimal digits only (empty pieces are skipped);
    // anything else is no version: "14", "14.x", "1.2.3.4", "+14.2".
    static std::optional<OSVersion> parse(std::string_view text);

    // "14.2" for 14.2.0, "14.2.1" otherwise.
    std::string description() const;

    // Lexicographic: major, then minor, then patch.
    auto operator<=>(const OSVersion&) const = default;
    bool operator==(const OSVersion&) const = default;
};

} // namespace trevlin
