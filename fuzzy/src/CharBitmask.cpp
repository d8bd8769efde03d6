// Character-class signatures of queries and candidates.
#include "fuzzy/CharBitmask.h"

#include "fuzzy/TextNormalization.h"

#include <cstring>

namespace trevlin {

namespace {

constexpr std::uint64_t highBitOfEachByte = 0x8080808080808080ULL;
constexpr std::size_t wordBytes = 8;

// ORs the table entries of raw[i...] while the bytes are ASCII, eight at a time where possible;
// returns the position of the first byte that is not (or the end).
[[gnu::always_inline]] inline std::size_t addASCIIRun(std::span<const std::uint8_t> raw,
                                                      std::size_t i, std::uint64_t& mask) {
    const std::uint8_t* p = raw.data();
    const std::size_t count = raw.size();
    while (i + wordBytes <= count) {
        std::uint64_t word;
        std::memcpy(&word, p + i, wordBytes);
        if (word & highBitOfEachByte) break;
        mask |= charBitmaskLookup[p[i]] | charBitmaskLookup[p[i + 1]] |
                charBitmaskLookup[p[i + 2]] | charBitmaskLookup[p[i + 3]] |
                charBitmaskLookup[p[i + 4]] | charBitmaskLookup[p[i + 5]] |
                charBitmaskLookup[p[i + 6]] | charBitmaskLookup[p[i + 7]];
        i += wordBytes;
    }
    while (i < count && p[i] < 0x80)
        mask |= charBitmaskLookup[p[i++]];
    return i;
}

// Reads normalized bytes one at a time: a pair lead waits for its next byte and contributes the
// pair bit; a lead with nothing after it contributes nothing.
class MaskAccumulator {
public:
    explicit MaskAccumulator(std::uint64_t mask = 0) : mask_(mask) {}

    [[gnu::always_inline]] void push(std::uint8_t b) {
        if (pendingLead_ != 0) {
            mask_ |= charBitmaskBit2Byte(pendingLead_, b);
            pendingLead_ = 0;
        } else if (isCharBitmaskPairLead(b)) {
            pendingLead_ = b;
        } else {
            mask_ |= charBitmaskLookup[b] & charBitmaskMask;
        }
    }
    [[gnu::always_inline]] void add(std::uint64_t bits) { mask_ |= bits; }
    bool isPending() const { return pendingLead_ != 0; }
    std::uint64_t mask() const { return mask_; }

private:
    std::uint64_t mask_;
    std::uint8_t pendingLead_ = 0; // pair leads are never 0
};

// The mask of the normalized form of raw[start...], where `start` begins a character (every byte
// before it was ASCII, whose bits are already in `mask`).
//
// It feeds the normalizer's output, character by character, into the same accumulator that reads
// normalized text, so it gives the normalized text's bits by construction, even for malformed
// sequences whose bytes pair up differently after normalization. The common characters (ASCII,
// Latin-1, Greek, Cyrillic, typographic punctuation) take shortcuts that push the same bytes.
std::uint64_t maskOfNormalized(std::span<const std::uint8_t> raw, std::size_t start,
                               std::uint64_t mask) {
    MaskAccumulator acc(mask);
    const std::size_t count = raw.size();
    std::size_t i = start;
    while (i < count) {
        const std::uint8_t b = raw[i];
        if (b < 0x80) {
            if (acc.isPending()) {
                acc.push(confusableASCIIToCanonical(lowercaseASCII(b)));
            } else {
                acc.add(
                    charBitmaskLookup[b]); // either case has the same class; punctuation has none
            }
            ++i;
            continue;
        }
        if (!acc.isPending() && i + 1 < count) {
            const std::uint8_t second = raw[i + 1];
            if (b == 0xC3) { // emits a folded letter or a complete C3 pair
                const std::uint8_t lowered = lowercaseLatinExtended(second);
                const std::uint8_t folded = latin1ToASCII(lowered);
                acc.add(folded != 0 ? charBitmaskLookup[folded]
                                    : charBitmaskBit2Byte(0xC3, lowered));
                i += 2;
                continue;
            }
            if (b >= 0xCE && b <= 0xD1) { // emits a complete pair
                const BytePair p =
                    b <= 0xCF ? lowercaseGreek(b, second) : lowercaseCyrillic(b, second);
                acc.add(charBitmaskBit2Byte(p.lead, p.second));
                i += 2;
                continue;
            }
            if (b == 0xE2 && i + 2 < count && confusable3ByteToASCII(b, second, raw[i + 2]) != 0) {
                i += 3; // punctuation: no class
                continue;
            }
        }
        const NormalizationStep step = normalizationStep(raw, i);
        for (std::uint8_t k = 0; k < step.length; ++k)
            acc.push(step.out[k]);
        i += step.consumed;
    }
    return acc.mask();
}

} // namespace

std::uint64_t computeCharBitmask(std::span<const std::uint8_t> normalized) {
    MaskAccumulator acc;
    for (const std::uint8_t b : normalized)
        acc.push(b);
    return acc.mask();
}

CharBitmaskCheck computeCharBitmaskWithASCIICheck(std::span<const std::uint8_t> raw) {
    // One pass: plain table lookups while the bytes are ASCII, the normalizing walk from the first
    // byte that is not.
    std::uint64_t mask = 0;
    const std::size_t firstNonASCII = addASCIIRun(raw, 0, mask);
    if (firstNonASCII < raw.size()) return {maskOfNormalized(raw, firstNonASCII, mask), false};
    return {mask, true};
}

std::uint64_t computeCharBitmaskCaseInsensitive(std::span<const std::uint8_t> raw) {
    return maskOfNormalized(raw, 0, 0);
}

bool passesCharBitmask(std::uint64_t queryMask, std::uint64_t candidateMask, int maxEditDistance) {
    return popcount64(queryMask & ~candidateMask) <= maxEditDistance;
}

} // namespace trevlin
