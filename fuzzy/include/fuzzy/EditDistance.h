// Bounded optimal-string-alignment distances (insertion, deletion, substitution and the exchange
// of two adjacent bytes each cost 1) between the query and the start of a candidate or the
// best-fitting part of it, and the score a distance is worth.
#pragma once

#include "fuzzy/MatchConfig.h"
#include "fuzzy/ScoredMatch.h"
#include "fuzzy/ScoringBuffer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace trevlin {

/// Distance between the query and the best-fitting leading part of the candidate, when it is at
/// most `maxEditDistance`. An empty query gives 0. Uses (and grows) the rows of `state`.
std::optional<int> prefixEditDistance(std::span<const std::uint8_t> query,
                                      std::span<const std::uint8_t> candidate, int maxEditDistance,
                                      EditDistanceState& state);

/// Distance between the query and the best-fitting contiguous part of the candidate, when it is at
/// most `maxEditDistance`. None for an empty query or candidate.
std::optional<int> substringEditDistance(std::span<const std::uint8_t> query,
                                         std::span<const std::uint8_t> candidate,
                                         int maxEditDistance, EditDistanceState& state);

/// What a batch found for one candidate ahead of scoring: a distance within the budget (0 or
/// more), `substringDistanceOverBudget`, or `substringDistanceUnknown` when it was not computed.
inline constexpr std::int8_t substringDistanceOverBudget = -1;
inline constexpr std::int8_t substringDistanceUnknown = -2;

/// The longest query `substringEditDistances` takes: typed queries are nearly always shorter.
inline constexpr std::size_t maxBatchedSubstringQuery = 16;

/// `substringEditDistance` of one query of 1 to `maxBatchedSubstringQuery` bytes against many
/// candidates at once: `out[i]` (for i below both sizes) is the distance to `candidates[i]` or
/// `substringDistanceOverBudget`. Candidates are run side by side in the lanes of vector
/// registers, which is several times faster than one at a time. A longer query leaves `out` as
/// it is. Uses (and grows) the lane scratch of `state`.
void substringEditDistances(std::span<const std::uint8_t> query,
                            std::span<const std::span<const std::uint8_t>> candidates,
                            int maxEditDistance, std::span<std::int8_t> out,
                            EditDistanceState& state);

/// 1 for distance 0, falling with the share of edited bytes; a weight above 1 softens the fall.
double normalizedScore(int editDistance, std::size_t queryLength, MatchKind kind,
                       const EditDistanceConfig& config);

} // namespace trevlin
