// Boundary masks of raw candidates, in normalized positions.
#include "fuzzy/WordBoundary.h"

#include <algorithm>

namespace trevlin {

namespace {

constexpr std::size_t maskPositions = 64;

struct Advance {
    std::size_t consumed; // raw bytes of the character
    std::size_t width;    // normalized bytes it becomes
    std::uint8_t prev;    // the byte that stands for it when the next character is judged
};

// Steps over one raw character the way the normalizer does. The character is remembered by its
// raw last byte, or by its ASCII replacement when it folds to punctuation or a space.
[[gnu::always_inline]] inline Advance advanceConfusable(std::span<const std::uint8_t> raw,
                                                        std::size_t i) {
    const std::uint8_t b = raw[i];
    const bool hasSecond = i + 1 < raw.size();
    if (hasSecond) {
        const std::uint8_t s = raw[i + 1];
        if (b == 0xC3) return {2, foldLatin1(s) != 0 ? 1u : 2u, s};
        if (b >= 0xCE && b <= 0xD1) return {2, 2, s};
        if (b == 0xC2 || b == 0xCA) {
            if (const std::uint8_t ascii = confusable2ByteToASCII(b, s)) return {2, 1, ascii};
            return {2, 2, s};
        }
        if (b == 0xE2 && i + 2 < raw.size()) {
            const std::uint8_t t = raw[i + 2];
            if (const std::uint8_t ascii = confusable3ByteToASCII(b, s, t)) return {3, 1, ascii};
            return {3, 3, t};
        }
    }
    return {1, 1, b};
}

} // namespace

std::uint64_t computeBoundaryMask(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return 0;
    std::uint64_t mask = 1;
    const std::size_t last = std::min(bytes.size() - 1, maskPositions - 1);
    for (std::size_t p = 1; p <= last; ++p)
        if (isWordBoundaryFromPrev(bytes[p - 1], bytes[p])) mask |= std::uint64_t{1} << p;
    return mask;
}

std::uint64_t computeBoundaryMaskCompressed(std::span<const std::uint8_t> originalBytes,
                                            bool isASCII) {
    if (isASCII) return computeBoundaryMask(originalBytes);
    std::uint64_t mask = 0;
    std::size_t out = 0;
    std::uint8_t prev = 0;
    std::size_t i = 0;
    while (i < originalBytes.size()) {
        const std::uint8_t lead = originalBytes[i];
        if (lead < 0x80) { // an ASCII byte stands for itself
            if (out == 0 || isWordBoundaryFromPrev(prev, lead)) mask |= std::uint64_t{1} << out;
            prev = lead;
            if (++i >= originalBytes.size() || ++out >= maskPositions) break;
            continue;
        }
        if (i + 1 < originalBytes.size() && isCombiningMark(lead, originalBytes[i + 1])) {
            i += 2; // an accent belongs to the character before it
            continue;
        }
        if (out == 0 || isWordBoundaryFromPrev(prev, lead)) mask |= std::uint64_t{1} << out;
        const Advance step = advanceConfusable(originalBytes, i);
        prev = step.prev;
        i += step.consumed;
        if (i >= originalBytes.size()) break;
        out += step.width;
        if (out >= maskPositions) break;
    }
    return mask;
}

} // namespace trevlin
