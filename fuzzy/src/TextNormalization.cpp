// Byte-level normalization of UTF-8 text.
#include "fuzzy/TextNormalization.h"

namespace trevlin {

namespace {

constexpr std::array<std::uint8_t, 256> makeSingleByteTable() {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = confusableASCIIToCanonical(lowercaseASCII(static_cast<std::uint8_t>(b)));
    return table;
}

// The last rule of the table, for every byte value: lowercase ASCII, backtick to apostrophe.
constexpr std::array<std::uint8_t, 256> singleByteTable = makeSingleByteTable();

} // namespace

std::size_t lowercaseUTF8(std::span<const std::uint8_t> from, std::span<std::uint8_t> into,
                          bool isASCII) {
    if (into.size() < from.size()) return 0;
    const std::size_t count = from.size();
    const std::uint8_t* src = from.data();
    std::uint8_t* dst = into.data();
    if (isASCII) {
        // Every byte stands alone: a plain table map the compiler can unroll.
        for (std::size_t i = 0; i < count; ++i)
            dst[i] = singleByteTable[src[i]];
        return count;
    }
    std::size_t out = 0;
    std::size_t i = 0;
    while (i < count) {
        const std::uint8_t b = src[i];
        if (b < 0x80) {
            dst[out++] = singleByteTable[b];
            ++i;
            continue;
        }
        const NormalizationStep step = normalizationStep(from, i);
        for (std::uint8_t k = 0; k < step.length; ++k)
            dst[out++] = step.out[k];
        i += step.consumed;
    }
    return out;
}

} // namespace trevlin
