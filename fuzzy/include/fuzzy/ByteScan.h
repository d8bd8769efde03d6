// Finding the first of a few byte values in a text, sixteen bytes per step where the processor
// has SSE2 (every x86-64 does) and one at a time elsewhere; comparing a few bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trevlin {

/// The first position at or after `from` whose byte is `a`, `b` or `c` (repeat a value to look
/// for fewer), or `bytes.size()` when there is none.
inline std::size_t findFirstOf(std::span<const std::uint8_t> bytes, std::size_t from,
                               std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const std::uint8_t* const data = bytes.data();
    const std::size_t size = bytes.size();
#if defined(__SSE2__)
    constexpr std::size_t block = 16;
    const __m128i wantA = _mm_set1_epi8(static_cast<char>(a));
    const __m128i wantB = _mm_set1_epi8(static_cast<char>(b));
    const __m128i wantC = _mm_set1_epi8(static_cast<char>(c));
    for (; from + block <= size; from += block) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const __m128i found =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, wantA), _mm_cmpeq_epi8(chunk, wantB)),
                         _mm_cmpeq_epi8(chunk, wantC));
        if (const auto bits = static_cast<unsigned>(_mm_movemask_epi8(found)); bits != 0)
            return from + static_cast<std::size_t>(std::countr_zero(bits));
    }
#endif
    for (; from < size; ++from) {
        const std::uint8_t byte = data[from];
        if (byte == a || byte == b || byte == c) return from;
    }
    return size;
}

/// Whether the n bytes at `a` and `b` are equal. A plain loop: the texts compared here are a few
/// bytes long, where a library call costs more than the comparison.
inline bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

} // namespace trevlin
