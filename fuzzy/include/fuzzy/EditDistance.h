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

/// 1 for distance 0, falling with the share of edited bytes; a weight above 1 softens the fall.
double normalizedScore(int editDistance, std::size_t queryLength, MatchKind kind,
                       const EditDistanceConfig& config);

} // namespace trevlin
