// Growth and shrinking of the scoring scratch memory.
#include "fuzzy/ScoringBuffer.h"

#include <algorithm>

namespace trevlin {

namespace {
// The batched distance's lane masks (longest candidate × 32 lanes) kept between quiet periods:
// enough for titles of 500 bytes; what a very long title needed is given back.
constexpr std::size_t maxIdleLaneMaskWords = 8192;
constexpr std::size_t minShrunkCandidateCapacity = 128;
constexpr std::size_t minShrunkQueryCapacity = 64;
constexpr std::size_t shrinkSlackFactor = 4;    // shrink only what is 4× more than recently used
constexpr std::size_t shrinkHeadroomFactor = 2; // and keep twice what was used

// Assigning a fresh vector (rather than resizing) gives exactly the asked capacity and frees the
// old block at once.
template <typename T>
void recreate(std::vector<T>& v, std::size_t count) {
    v = std::vector<T>(count);
}
} // namespace

void EditDistanceState::ensureCapacity(std::size_t queryLength) {
    if (row.size() > queryLength) return;
    recreate(row, queryLength + 1);
    recreate(prevRow, queryLength + 1);
    recreate(prevPrevRow, queryLength + 1);
}

const std::array<std::uint64_t, 256>&
EditDistanceState::positionMasksFor(std::span<const std::uint8_t> query) {
    const std::size_t n = std::min(query.size(), maskedQuery_.size());
    if (n == maskedQueryLength_ &&
        std::equal(query.begin(), query.begin() + n, maskedQuery_.begin()))
        return positionMasks_;
    // Only the entries of the previous query's bytes are set: clearing those is enough.
    for (std::size_t i = 0; i < maskedQueryLength_; ++i)
        positionMasks_[maskedQuery_[i]] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        positionMasks_[query[i]] |= std::uint64_t{1} << i;
        maskedQuery_[i] = query[i];
    }
    maskedQueryLength_ = n;
    return positionMasks_;
}

void AlignmentState::ensureCapacity(std::size_t queryLength, std::size_t candidateLength) {
    const std::size_t cells = queryLength * candidateLength;
    if (traceback.size() >= cells && tracebackWidth == queryLength) return;
    recreate(traceback, cells);
    tracebackWidth = queryLength;
    maxTracebackCandidateLen = candidateLength;
}

ScoringBuffer::ScoringBuffer(std::size_t initialQueryCapacity,
                             std::size_t initialCandidateCapacity) {
    recreate(candidateStorage.bytes, initialCandidateCapacity);
    recreate(editDistanceState.row, initialQueryCapacity + 1);
    recreate(editDistanceState.prevRow, initialQueryCapacity + 1);
    recreate(editDistanceState.prevPrevRow, initialQueryCapacity + 1);
    recreate(matchPositions, initialQueryCapacity);
    recreate(alignmentState.traceback, initialQueryCapacity * initialCandidateCapacity);
    alignmentState.tracebackWidth = initialQueryCapacity;
    alignmentState.maxTracebackCandidateLen = initialCandidateCapacity;
}

void ScoringBuffer::recordUsage(std::size_t queryLength, std::size_t candidateLength) {
    highWaterCandidateLength = std::max(highWaterCandidateLength, candidateLength);
    highWaterQueryLength = std::max(highWaterQueryLength, queryLength);
    if (++callsSinceLastCheck >= shrinkCheckInterval) shrinkIfNeeded();
}

void ScoringBuffer::shrinkIfNeeded() {
    const std::size_t a = highWaterCandidateLength;
    const std::size_t b = highWaterQueryLength;
    const std::size_t candidateCapacity =
        std::max(minShrunkCandidateCapacity, shrinkHeadroomFactor * a);
    const std::size_t queryCapacity = std::max(minShrunkQueryCapacity, shrinkHeadroomFactor * b);
    if (shrinkSlackFactor * a < candidateStorage.bytes.size())
        recreate(candidateStorage.bytes, candidateCapacity);
    if (shrinkSlackFactor * b + 4 < editDistanceState.row.size()) {
        recreate(editDistanceState.row, queryCapacity + 1);
        recreate(editDistanceState.prevRow, queryCapacity + 1);
        recreate(editDistanceState.prevPrevRow, queryCapacity + 1);
    }
    if (shrinkSlackFactor * b < matchPositions.size()) recreate(matchPositions, queryCapacity);
    if (shrinkSlackFactor * a * b < alignmentState.traceback.size()) {
        recreate(alignmentState.traceback, queryCapacity * candidateCapacity);
        alignmentState.tracebackWidth = queryCapacity;
        alignmentState.maxTracebackCandidateLen = candidateCapacity;
    }
    if (editDistanceState.laneMasks.size() > maxIdleLaneMaskWords)
        recreate(editDistanceState.laneMasks, 0);
    highWaterCandidateLength = 0;
    highWaterQueryLength = 0;
    callsSinceLastCheck = 0;
}

} // namespace trevlin
