// Fuzzes the panel's case- and diacritic-insensitive search: whatever the bytes, the range it
// answers lies inside the text, is not empty, falls on character boundaries of well-formed text,
// and for plain ASCII agrees with a lower-cased substring search.
#include "panel/TextMatch.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// True for an empty view as well; it gates the ASCII cross-check below together with the query.
bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A byte of the form 10xxxxxx never starts a character, so a range starting or ending just before
// one would split a character.
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool isWellFormed(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
        // 11110xxx is 4. A stray continuation byte or 0xF8 and above gives 0. For example, 0xC3 >>
        // 5 is 6, so its length is 2.
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 0;
        if (length == 0 || i + length > s.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if (!isContinuation(s[i + k])) return false;
        // Overlong forms, surrogates and values past U+10FFFF are ill-formed too (RFC 3629).
        const auto second = length > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (c == 0xC0 || c == 0xC1 || c > 0xF4) return false;
        // After 0xE0, a second byte below 0xA0 is an overlong form, and after 0xED one above 0x9F
        // encodes a surrogate.
        if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F)) return false;
        // After 0xF0, a second byte below 0x90 is overlong, and after 0xF4 one above 0x8F lies
        // past U+10FFFF.
        if ((c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F)) return false;
        i += length;
    }
    return true;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first NUL splits the input into text and query. Without a NUL, substr(0, npos) keeps the
    // whole input as text and the query is empty.
    const std::size_t split = input.find('\0');
    const std::string_view text = input.substr(0, split);
    const std::string_view query =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const auto range = trevlin::findIgnoringCaseAndDiacritics(text, query);
    if (range) {
        if (range->begin >= range->end || range->end > text.size()) std::abort();
        // Ill-formed text has no defined character boundaries, so only well-formed text gets the
        // boundary checks.
        if (isWellFormed(text)) {
            if (isContinuation(text[range->begin])) std::abort();
            // An end equal to the text size is always a boundary, and the guard keeps the index in
            // range.
            if (range->end < text.size() && isContinuation(text[range->end])) std::abort();
        }
    }
    // An empty query is left out, since find would report position 0 for it.
    if (isAscii(text) && isAscii(query) && !query.empty()) {
        const std::size_t at = lower(text).find(lower(query));
        const bool found = at != std::string::npos;
        if (found != range.has_value()) std::abort();
        // The search must answer the first occurrence. For text "abAB" and query "ab", at is 0, so
        // the range must be [0, 2).
        if (found && (range->begin != at || range->end != at + query.size())) std::abort();
    }
    return 0;
}
