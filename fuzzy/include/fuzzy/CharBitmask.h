// The 64-bit character-class signature of a text: one bit per ASCII letter, digit and the
// underscore, and 27 hashed bits for the two-byte letters of Latin-1, Greek and Cyrillic. A
// candidate that lacks too many of the query's classes is rejected before anything else runs.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace trevlin {

namespace detail {
constexpr std::array<std::uint64_t, 256> makeCharBitmaskLookup() {
    std::array<std::uint64_t, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = std::uint64_t{1} << (c - 'a');
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = std::uint64_t{1} << (c - 'A');
    for (int c = '0'; c <= '9'; ++c)
        table[c] = std::uint64_t{1} << (26 + c - '0');
    table['_'] = std::uint64_t{1} << 36;
    for (int c = 0x80; c <= 0xFF; ++c)
        table[c] = std::uint64_t{1} << 63;
    return table;
}
} // namespace detail

/// One entry per byte value. Built at compile time, so it is ready (and shared safely) before
/// any thread runs.
inline constexpr std::array<std::uint64_t, 256> charBitmaskLookup = detail::makeCharBitmaskLookup();

/// The 37 low bits: letters, digits, underscore.
inline constexpr std::uint64_t charBitmaskMask = 0x1FFFFFFFFFULL;

/// Bit 63 of a lookup entry marks a byte that is not ASCII.
inline constexpr std::uint64_t charBitmaskNonASCIIBit = std::uint64_t{1} << 63;

/// Leads of the two-byte letters that get a hashed pair bit.
constexpr bool isCharBitmaskPairLead(std::uint8_t b) {
    return b == 0xC3 || b == 0xCE || b == 0xCF || b == 0xD0 || b == 0xD1;
}

/// The pair bit of a two-byte letter: one of bits 37–63.
constexpr std::uint64_t charBitmaskBit2Byte(std::uint8_t lead, std::uint8_t next) {
    return std::uint64_t{1} << (((lead ^ next) % 27) + 37);
}

/// Set bits of a mask, without relying on a population-count instruction being enabled.
constexpr int popcount64(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

/// Mask of normalized bytes (the query's).
std::uint64_t computeCharBitmask(std::span<const std::uint8_t> normalized);

struct CharBitmaskCheck {
    std::uint64_t mask = 0;
    bool isASCII = true;
    friend bool operator==(const CharBitmaskCheck&, const CharBitmaskCheck&) = default;
};

/// Mask of raw candidate bytes, with the all-ASCII verdict that the normalizer and the boundary
/// mask reuse.
CharBitmaskCheck computeCharBitmaskWithASCIICheck(std::span<const std::uint8_t> raw);

/// Mask of raw bytes that contain non-ASCII bytes: exactly the bits `computeCharBitmask` gives for
/// their normalized form, computed without a normalization buffer.
std::uint64_t computeCharBitmaskCaseInsensitive(std::span<const std::uint8_t> raw);

/// True when at most `maxEditDistance` of the query's classes are absent from the candidate.
bool passesCharBitmask(std::uint64_t queryMask, std::uint64_t candidateMask, int maxEditDistance);

} // namespace trevlin
