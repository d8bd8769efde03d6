// Parsing and printing of operating-system versions.
#include "trevlin/OSVersion.h"

#include <charconv>

namespace trevlin {

// Empty pieces are skipped, so "14..2." parses as 14.2.0, and a missing patch is 0. Empty text, a
// single piece, a fourth piece, or a sign or space anywhere gives nullopt.
std::optional<OSVersion> OSVersion::parse(std::string_view text) {
    std::int64_t pieces[3] = {};
    std::size_t count = 0;
    std::size_t position = 0;
    // The <= lets the last piece run to the end of the text even when there is no dot after it.
    while (position <= text.size()) {
        std::size_t end = text.find('.', position);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(position, end - position);
        position = end + 1;
        if (piece.empty()) continue;
        if (count == 3) return std::nullopt;
        for (const char c : piece) {
            if (c < '0' || c > '9') return std::nullopt;
        }
        std::int64_t value = 0;
        const auto result = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // Digits only, so the one way to fail is a number too large to hold.
        if (result.ec != std::errc{}) return std::nullopt;
        pieces[count++] = value;
    }
    if (count < 2) return std::nullopt;
    return OSVersion{pieces[0], pieces[1], pieces[2]};
}

// A zero patch is left out, so 14.0.0 prints as "14.0".
std::string OSVersion::description() const {
    std::string text = std::to_string(major) + "." + std::to_string(minor);
    if (patch != 0) text += "." + std::to_string(patch);
    return text;
}

} // namespace trevlin
