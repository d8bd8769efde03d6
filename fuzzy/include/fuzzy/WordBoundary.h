// Word starts: where a matched byte earns the word-boundary bonus, and the 64-bit mask of the
// word starts among a candidate's first 64 normalized positions.
#pragma once

#include "fuzzy/TextNormalization.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace trevlin {

/// A lowercase ASCII letter followed by an uppercase one: "fooBar".
constexpr bool isCamelCaseBoundaryFromPrev(std::uint8_t prev, std::uint8_t current) {
    return isASCIILower(prev) && isASCIIUpper(current);
}

namespace detail {
// How a previous byte bears on a word start: after a lowercase ASCII letter only an uppercase
// letter starts a word; after the other letters of the handled scripts (and continuation bytes)
// nothing does; after anything else everything does.
enum : std::uint8_t { afterLowercase = 0, afterLetter = 1, afterSeparator = 2 };

constexpr std::array<std::uint8_t, 256> makePrevByteClass() {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        if (byte == '_' || isASCIIDigit(byte))
            table[b] = afterSeparator;
        else if (isASCIILower(byte))
            table[b] = afterLowercase;
        else if (isASCIIUpper(byte) || byte == 0xC3 || (byte >= 0xCE && byte <= 0xD1) ||
                 (byte >= 0x80 && byte <= 0xBF))
            table[b] = afterLetter;
        else
            table[b] = afterSeparator;
    }
    return table;
}

inline constexpr std::array<std::uint8_t, 256> prevByteClass = makePrevByteClass();
} // namespace detail

/// Whether `current` starts a word given the byte before it. A word starts after anything that is
/// not a letter of the handled scripts (ASCII, Latin-1, Greek, Cyrillic) or a continuation byte,
/// after a digit or underscore, and at camel case.
constexpr bool isWordBoundaryFromPrev(std::uint8_t prev, std::uint8_t current) {
    const std::uint8_t kind = detail::prevByteClass[prev];
    return kind == detail::afterSeparator ||
           (kind == detail::afterLowercase && isASCIIUpper(current));
}

constexpr bool isCamelCaseBoundary(std::size_t at, std::span<const std::uint8_t> bytes) {
    return at > 0 && at < bytes.size() && isCamelCaseBoundaryFromPrev(bytes[at - 1], bytes[at]);
}

constexpr bool isWordBoundary(std::size_t at, std::span<const std::uint8_t> bytes) {
    if (at == 0) return true;
    if (at >= bytes.size()) return false;
    return isWordBoundaryFromPrev(bytes[at - 1], bytes[at]);
}

/// Word starts of all-ASCII bytes (raw and normalized positions coincide, so camel case is seen).
std::uint64_t computeBoundaryMask(std::span<const std::uint8_t> bytes);

/// Word starts of raw bytes, at the positions their characters take in the normalized form.
std::uint64_t computeBoundaryMaskCompressed(std::span<const std::uint8_t> originalBytes,
                                            bool isASCII);

} // namespace trevlin
