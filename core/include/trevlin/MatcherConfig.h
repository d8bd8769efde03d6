// The fuzzy-matcher configuration that every search ranking uses, in one place so the switcher,
// the command-line tool and the benchmarks score with exactly the same numbers.
#pragma once

#include "fuzzy/MatchConfig.h"

namespace trevlin {

// Edit budget 0: a typo is never forgiven.
inline constexpr MatchConfig searchMatchConfig{
    .minScore = 0.3,
    .algorithm =
        EditDistanceConfig{
            .maxEditDistance = 0,
            .longQueryMaxEditDistance = 0,
            .longQueryThreshold = 13,
            .prefixWeight = 1.5,
            .substringWeight = 1.0,
            .wordBoundaryBonus = 0.1,
            .consecutiveBonus = 0.05,
            .gapPenalty = GapPenalty::affine(0.03, 0.005),
            .firstMatchBonus = 0.15,
            .firstMatchBonusRange = 10,
            .lengthPenalty = 0.003,
            .acronymWeight = 1.0,
            .isSubsequenceMatchingEnabled = true,
        },
};

// The search configuration with the given edit budget for short and long queries alike (the
// ranking passes 1 once a query is long enough for one mismatch to be forgiven).
constexpr MatchConfig searchMatchConfigWithBudget(int maxEditDistance) {
    MatchConfig config = searchMatchConfig;
    auto& editDistance = std::get<EditDistanceConfig>(config.algorithm);
    editDistance.maxEditDistance = maxEditDistance;
    editDistance.longQueryMaxEditDistance = maxEditDistance;
    return config;
}

} // namespace trevlin
