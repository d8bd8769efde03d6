// Character-class signatures of queries and candidates.
#include "fuzzy/CharBitmask.h"

#include "fuzzy/TextNormalization.h"

#include <bit>

namespace trevlin {

namespace {

// Reads normalized bytes one at a time: a pair lead waits for its next byte and contributes the
// pair bit; a lead with nothing after it contributes nothing.
class MaskAccumulator {
public:
    void push(std::uint8_t b) {
        if (pendingLead_ != 0) {
            mask_ |= charBitmaskBit2Byte(pendingLead_, b);
            pendingLead_ = 0;
        } else if (isCharBitmaskPairLead(b)) {
            pendingLead_ = b;
        } else {
            mask_ |= charBitmaskLookup[b] & charBitmaskMask;
        }
    }
    std::uint64_t mask() const { return mask_; }

private:
    std::uint64_t mask_ = 0;
    std::uint8_t pendingLead_ = 0; // pair leads are never 0
};

} // namespace

std::uint64_t computeCharBitmask(std::span<const std::uint8_t> normalized) {
    MaskAccumulator acc;
    for (const std::uint8_t b : normalized)
        acc.push(b);
    return acc.mask();
}

CharBitmaskCheck computeCharBitmaskWithASCIICheck(std::span<const std::uint8_t> raw) {
    std::uint64_t mask = 0;
    for (const std::uint8_t b : raw)
        mask |= charBitmaskLookup[b];
    if (mask & charBitmaskNonASCIIBit) return {computeCharBitmaskCaseInsensitive(raw), false};
    return {mask, true};
}

std::uint64_t computeCharBitmaskCaseInsensitive(std::span<const std::uint8_t> raw) {
    // Feeding the normalizer's output, character by character, into the same accumulator that
    // reads normalized text gives the normalized text's bits by construction, even for malformed
    // sequences whose bytes pair up differently after normalization.
    MaskAccumulator acc;
    std::size_t i = 0;
    while (i < raw.size()) {
        const NormalizationStep step = normalizationStep(raw, i);
        for (std::uint8_t k = 0; k < step.length; ++k)
            acc.push(step.out[k]);
        i += step.consumed;
    }
    return acc.mask();
}

bool passesCharBitmask(std::uint64_t queryMask, std::uint64_t candidateMask, int maxEditDistance) {
    return std::popcount(queryMask & ~candidateMask) <= maxEditDistance;
}

} // namespace trevlin
