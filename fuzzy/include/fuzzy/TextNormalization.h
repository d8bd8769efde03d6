// Byte-level text normalization: folds letter case, common Latin accents, Greek and Cyrillic
// capitals, combining accents and typographic look-alikes so that matching can compare bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace trevlin {

/// The bytes of a UTF-8 text, without copying.
inline std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

constexpr bool isASCIIUpper(std::uint8_t b) {
    return b >= 'A' && b <= 'Z';
}
constexpr bool isASCIILower(std::uint8_t b) {
    return b >= 'a' && b <= 'z';
}
constexpr bool isASCIILetter(std::uint8_t b) {
    return isASCIIUpper(b) || isASCIILower(b);
}
constexpr bool isASCIIDigit(std::uint8_t b) {
    return b >= '0' && b <= '9';
}
constexpr bool isASCIILetterOrDigit(std::uint8_t b) {
    return isASCIILetter(b) || isASCIIDigit(b);
}

constexpr std::uint8_t lowercaseASCII(std::uint8_t b) {
    return isASCIIUpper(b) ? static_cast<std::uint8_t>(b + 0x20) : b;
}

/// The backtick is typed in place of an apostrophe often enough to count as one.
constexpr std::uint8_t confusableASCIIToCanonical(std::uint8_t b) {
    return b == 0x60 ? 0x27 : b;
}

/// Lowercases the second byte of a C3 pair (U+00C0–U+00FF); the multiplication sign stays.
constexpr std::uint8_t lowercaseLatinExtended(std::uint8_t second) {
    return (second >= 0x80 && second <= 0x9E && second != 0x97)
               ? static_cast<std::uint8_t>(second + 0x20)
               : second;
}

/// The ASCII letter an already lowercased C3 pair folds to, or 0 when it keeps its two bytes.
constexpr std::uint8_t latin1ToASCII(std::uint8_t lowered) {
    if (lowered >= 0xA0 && lowered <= 0xA5) return 'a';
    if (lowered == 0xA7) return 'c';
    if (lowered >= 0xA8 && lowered <= 0xAB) return 'e';
    if (lowered >= 0xAC && lowered <= 0xAF) return 'i';
    if (lowered == 0xB1) return 'n';
    if (lowered >= 0xB2 && lowered <= 0xB6) return 'o';
    if (lowered >= 0xB9 && lowered <= 0xBC) return 'u';
    if (lowered == 0xBD || lowered == 0xBF) return 'y';
    return 0;
}

/// The ASCII letter a raw C3 pair folds to, or 0.
constexpr std::uint8_t foldLatin1(std::uint8_t second) {
    return latin1ToASCII(lowercaseLatinExtended(second));
}

/// Combining diacritical marks U+0300–U+036F.
constexpr bool isCombiningMark(std::uint8_t lead, std::uint8_t second) {
    return (lead == 0xCC && second >= 0x80 && second <= 0xBF) ||
           (lead == 0xCD && second >= 0x80 && second <= 0xAF);
}

struct BytePair {
    std::uint8_t lead;
    std::uint8_t second;
    friend bool operator==(const BytePair&, const BytePair&) = default;
};

/// Basic Greek capitals to small letters; accented capitals and the final sigma stay.
constexpr BytePair lowercaseGreek(std::uint8_t lead, std::uint8_t second) {
    if (lead == 0xCE && second >= 0x91 && second <= 0x9F)
        return {0xCE, static_cast<std::uint8_t>(second + 0x20)};
    if (lead == 0xCE && second >= 0xA0 && second <= 0xA9 && second != 0xA2)
        return {0xCF, static_cast<std::uint8_t>(second - 0x20)};
    return {lead, second};
}

/// Cyrillic capitals U+0400–U+042F to small letters.
constexpr BytePair lowercaseCyrillic(std::uint8_t lead, std::uint8_t second) {
    if (lead == 0xD0 && second >= 0x80 && second <= 0x8F)
        return {0xD1, static_cast<std::uint8_t>(second + 0x10)};
    if (lead == 0xD0 && second >= 0x90 && second <= 0x9F)
        return {0xD0, static_cast<std::uint8_t>(second + 0x20)};
    if (lead == 0xD0 && second >= 0xA0 && second <= 0xAF)
        return {0xD1, static_cast<std::uint8_t>(second - 0x20)};
    return {lead, second};
}

/// The ASCII stand-in of a typographic three-byte character (minus sign, curly quotes, dashes),
/// or 0 when the triple stays as it is. `b0` is E2.
constexpr std::uint8_t confusable3ByteToASCII(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
    if (b0 != 0xE2) return 0;
    if (b1 == 0x88 && b2 == 0x92) return '-';
    if (b1 != 0x80) return 0;
    if (b2 == 0x98 || b2 == 0x99) return '\'';
    if (b2 == 0x9C || b2 == 0x9D) return '"';
    if (b2 >= 0x90 && b2 <= 0x94) return '-';
    return 0;
}

/// The ASCII stand-in of a two-byte look-alike (modifier apostrophes, no-break space, acute
/// accent), or 0 when the pair stays as it is.
constexpr std::uint8_t confusable2ByteToASCII(std::uint8_t lead, std::uint8_t second) {
    if (lead == 0xCA && (second == 0xBB || second == 0xBC)) return '\'';
    if (lead == 0xC2 && second == 0xA0) return ' ';
    if (lead == 0xC2 && second == 0xB4) return '\'';
    return 0;
}

/// What normalization does at one source position: how many source bytes it consumes and the
/// zero to three bytes it emits.
struct NormalizationStep {
    std::uint8_t consumed = 1;
    std::uint8_t length = 0;
    std::array<std::uint8_t, 3> out{};
};

/// Applies the first matching rule at `i` (which must be inside `bytes`). Rules that need
/// following bytes apply only when those bytes exist; otherwise the lead byte stands alone.
[[gnu::always_inline]] constexpr NormalizationStep
normalizationStep(std::span<const std::uint8_t> bytes, std::size_t i) {
    const std::uint8_t b = bytes[i];
    const bool hasSecond = i + 1 < bytes.size();
    if (b >= 0x80 && hasSecond) {
        const std::uint8_t s = bytes[i + 1];
        if (b == 0xC3) {
            const std::uint8_t lowered = lowercaseLatinExtended(s);
            if (const std::uint8_t folded = latin1ToASCII(lowered)) return {2, 1, {folded, 0, 0}};
            return {2, 2, {0xC3, lowered, 0}};
        }
        if (isCombiningMark(b, s)) return {2, 0, {}};
        if (b == 0xCE || b == 0xCF) {
            const BytePair p = lowercaseGreek(b, s);
            return {2, 2, {p.lead, p.second, 0}};
        }
        if (b == 0xD0 || b == 0xD1) {
            const BytePair p = lowercaseCyrillic(b, s);
            return {2, 2, {p.lead, p.second, 0}};
        }
        if (b == 0xE2 && i + 2 < bytes.size()) {
            const std::uint8_t t = bytes[i + 2];
            if (const std::uint8_t ascii = confusable3ByteToASCII(b, s, t))
                return {3, 1, {ascii, 0, 0}};
            return {3, 3, {b, s, t}};
        }
        if (b == 0xCA || b == 0xC2) {
            if (const std::uint8_t ascii = confusable2ByteToASCII(b, s))
                return {2, 1, {ascii, 0, 0}};
            return {2, 2, {b, s, 0}};
        }
    }
    return {1, 1, {confusableASCIIToCanonical(lowercaseASCII(b)), 0, 0}};
}

/// Normalizes `from` into `into` and returns the number of bytes written, never more than
/// `from.size()`. `isASCII` promises that every byte of `from` is below 0x80 and selects a
/// byte-by-byte fast path with the same output. A destination shorter than the source is a
/// caller error: nothing is written and 0 is returned.
std::size_t lowercaseUTF8(std::span<const std::uint8_t> from, std::span<std::uint8_t> into,
                          bool isASCII);

} // namespace trevlin
