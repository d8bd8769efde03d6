// Where the query's bytes sit inside a candidate, and what that placement is worth: bonuses for
// word starts, runs of consecutive bytes and an early first match, penalties for gaps.
#pragma once

#include "fuzzy/MatchConfig.h"
#include "fuzzy/ScoringBuffer.h"
#include "fuzzy/WordBoundary.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace trevlin {

/// Bit p of the mask below 64, the byte rule on the normalized candidate from 64 on.
inline bool isBoundaryAt(std::size_t position, std::span<const std::uint8_t> candidate,
                         std::uint64_t boundaryMask) {
    if (position < 64) return (boundaryMask >> position) & 1;
    if (position < candidate.size())
        return isWordBoundaryFromPrev(candidate[position - 1], candidate[position]);
    return false;
}

/// Start of the first occurrence of the query that stands as a whole word, else of the first
/// occurrence, else −1.
std::ptrdiff_t findContiguousSubstring(std::span<const std::uint8_t> query,
                                       std::span<const std::uint8_t> candidate);

/// The same, using `scratch` (at least n entries) instead of allocating when the query is long.
std::ptrdiff_t findContiguousSubstring(std::span<const std::uint8_t> query,
                                       std::span<const std::uint8_t> candidate,
                                       std::span<int> scratch);

/// Places the query bytes left to right, preferring word starts within a short window ahead.
/// Writes n positions and returns n, or returns 0 when some byte cannot be placed.
std::size_t findMatchPositions(std::span<const std::uint8_t> query,
                               std::span<const std::uint8_t> candidate, std::uint64_t boundaryMask,
                               std::span<std::size_t> positions);

/// Bonus of the given ascending positions; may be negative.
double calculateBonuses(std::span<const std::size_t> positions,
                        std::span<const std::uint8_t> candidate, std::uint64_t boundaryMask,
                        const EditDistanceConfig& config);

struct AlignmentResult {
    std::size_t positionCount = 0;
    double bonus = 0.0;
    friend bool operator==(const AlignmentResult&, const AlignmentResult&) = default;
};

/// The placement of all query bytes with the best bonus (dynamic programming, for candidates up
/// to `maxOptimalAlignmentCandidateLength`; greedy placement beyond). Writes n positions.
AlignmentResult optimalAlignment(std::span<const std::uint8_t> query,
                                 std::span<const std::uint8_t> candidate,
                                 std::uint64_t boundaryMask, std::span<std::size_t> positions,
                                 AlignmentState& state, const EditDistanceConfig& config);

/// Longer candidates are aligned greedily: the quadratic program would cost too much per keystroke.
inline constexpr std::size_t maxOptimalAlignmentCandidateLength = 512;

} // namespace trevlin
