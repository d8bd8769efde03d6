// Scratch memory for scoring: created once per ranking pass and reused for every candidate, so
// that scoring allocates nothing once the buffer has grown to the longest candidate. It grows to
// exact sizes and gives memory back after a quiet period.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trevlin {

struct CandidateStorage {
    /// Destination of the candidate's normalization; size ≥ raw candidate length.
    std::vector<std::uint8_t> bytes;
};

/// The three rolling rows of the edit-distance tables, and the query's position masks for the
/// bit-parallel distance (one word per byte value, bit i set where query byte i has that value).
struct EditDistanceState {
    std::vector<int> row;
    std::vector<int> prevRow;
    std::vector<int> prevPrevRow;

    /// Grows the rows to exactly n + 1 entries when they hold n or fewer.
    void ensureCapacity(std::size_t queryLength);

    /// The position masks of `query` (at most 64 bytes). Built when the query differs from the
    /// one of the previous call, so a ranking pass builds them once for all its candidates.
    const std::array<std::uint64_t, 256>& positionMasksFor(std::span<const std::uint8_t> query);

    /// The batched distance's candidate bytes, turned into masks and laid out lane by lane; given
    /// back after a quiet period when a very long title grew it (`ScoringBuffer::shrinkIfNeeded`).
    std::vector<std::uint16_t> laneMasks;
    /// The batch's candidates, shortest first.
    std::vector<std::uint32_t> laneOrder;

private:
    std::array<std::uint64_t, 256> positionMasks_{};
    std::array<std::uint8_t, 64> maskedQuery_{};
    std::size_t maskedQueryLength_ = 0;
};

/// The traceback codes of the alignment, one byte per (candidate position, query byte).
struct AlignmentState {
    std::vector<std::uint8_t> traceback;
    /// The query length the traceback was laid out for.
    std::size_t tracebackWidth = 0;
    std::size_t maxTracebackCandidateLen = 0;

    /// Re-creates the traceback with n × m zero bytes when it is shorter or laid out for another n.
    void ensureCapacity(std::size_t queryLength, std::size_t candidateLength);
};

struct ScoringBuffer {
    static constexpr int defaultShrinkCheckInterval = 1000;

    ScoringBuffer(std::size_t initialQueryCapacity, std::size_t initialCandidateCapacity);

    CandidateStorage candidateStorage;
    EditDistanceState editDistanceState;
    /// The alignment's candidate positions, one per query byte; size ≥ n.
    std::vector<std::size_t> matchPositions;
    AlignmentState alignmentState;
    std::size_t highWaterCandidateLength = 0;
    std::size_t highWaterQueryLength = 0;
    int callsSinceLastCheck = 0;
    int shrinkCheckInterval = defaultShrinkCheckInterval;

    /// Notes the sizes of one call; every `shrinkCheckInterval` calls, runs `shrinkIfNeeded`.
    void recordUsage(std::size_t queryLength, std::size_t candidateLength);
    /// Gives back memory that the recent calls have not needed.
    void shrinkIfNeeded();
};

} // namespace trevlin
