// Word starts: where a matched byte earns the word-boundary bonus, and the 64-bit mask of the
// word starts among a candidate's first 64 normalized positions.
#pragma once

#include "fuzzy/TextNormalization.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace trevlin {

/// A lowercase ASCII letter followed by an uppercase one: "fooBar".
constexpr bool isCamelCaseBoundaryFromPrev(std::uint8_t prev, std::uint8_t current) {
    return isASCIILower(prev) && isASCIIUpper(current);
}

/// Whether `current` starts a word given the byte before it. A word starts after anything that is
/// not a letter of the handled scripts (ASCII, Latin-1, Greek, Cyrillic) or a continuation byte,
/// after a digit or underscore, and at camel case.
constexpr bool isWordBoundaryFromPrev(std::uint8_t prev, std::uint8_t current) {
    if (prev == '_' || isASCIIDigit(prev)) return true;
    if (isCamelCaseBoundaryFromPrev(prev, current)) return true;
    const bool letterLike = isASCIILetter(prev) || prev == 0xC3 || (prev >= 0xCE && prev <= 0xD1) ||
                            (prev >= 0x80 && prev <= 0xBF);
    return !letterLike;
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
