// Bounded, valid UTF-8 from property bytes.
#include "platform/x11/PropertyText.h"

#include <algorithm>
#include <cstdint>

namespace trevlin::x11 {

namespace {

// Appended in place of each ill-formed byte. Its full size is counted against the bound before it
// is added.
constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at `i`, or 0 when it is ill-formed (the Unicode
// table of well-formed byte sequences).
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[i + k]); };
    const std::uint8_t c = b(0);
    if (c < 0x80) return 1;
    const std::size_t left = s.size() - i;
    // cont checks each index against the bytes left, so a sequence cut short at the end of the
    // text returns 0 instead of reading past it.
    auto cont = [&](std::size_t k) { return k < left && (b(k) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !cont(2)) return 0;
        const std::uint8_t c1 = b(1);
        // These ranges follow the Unicode table of well-formed sequences. After 0xE0 the second
        // byte must be at least 0xA0, and after 0xF0 at least 0x90, which rules out overlong
        // forms. After 0xED it must be at most 0x9F, which rules out surrogates. After 0xF4 it
        // must be at most 0x8F, which keeps code points below U+10FFFF.
        const std::uint8_t lo = c == 0xE0 ? 0xA0 : 0x80;
        const std::uint8_t hi = c == 0xED ? 0x9F : 0xBF;
        return c1 >= lo && c1 <= hi ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !cont(2) || !cont(3)) return 0;
        const std::uint8_t c1 = b(1);
        const std::uint8_t lo = c == 0xF0 ? 0x90 : 0x80;
        const std::uint8_t hi = c == 0xF4 ? 0x8F : 0xBF;
        return c1 >= lo && c1 <= hi ? 4 : 0;
    }
    return 0;
}

std::string_view untilNul(std::string_view bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

} // namespace

std::string fromUtf8(std::string_view bytes) {
    bytes = untilNul(bytes);
    std::string out;
    out.reserve(std::min(bytes.size(), maximumTitleBytes));
    // An ill-formed lead advances only one byte, so for the bytes 'a', 0xFF the result is 'a'
    // followed by one replacement.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequenceLength(bytes, i);
        const std::size_t add = n == 0 ? replacement.size() : n;
        // The loop stops at the first sequence that would overflow. With 4094 bytes already out, a
        // 3-byte character is dropped along with everything after it, so the text never ends
        // mid-character.
        if (out.size() + add > maximumTitleBytes) break;
        if (n == 0) {
            out += replacement;
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string fromLatin1(std::string_view bytes) {
    bytes = untilNul(bytes);
    std::string out;
    out.reserve(std::min(bytes.size(), maximumTitleBytes));
    for (char ch : bytes) {
        const auto c = static_cast<std::uint8_t>(ch);
        // A byte of 0x80 or more takes two bytes: 0xE9 becomes 0xC3 0xA9, with the top two bits
        // joined to 0xC0 and the low six joined to 0x80.
        const std::size_t add = c < 0x80 ? 1 : 2;
        if (out.size() + add > maximumTitleBytes) break;
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<std::string> splitNulSeparated(std::string_view bytes) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Bytes "inst", NUL, "Class", NUL give "inst" and "Class" with no empty last part. A NUL at
    // the start, or two NULs in a row, yield empty strings.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos) end = bytes.size();
        parts.push_back(fromUtf8(bytes.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

} // namespace trevlin::x11
