// The whole configuration of one fuzzy matcher: the score threshold and the knobs of the
// edit-distance scorer (edit budgets, stage weights, alignment bonuses and penalties).
#pragma once

#include <variant>

namespace trevlin {

/// Cost of the candidate bytes skipped between two matched bytes.
struct GapPenalty {
    enum class Kind { linear, affine, none };

    Kind kind = Kind::none;
    /// Cost of the first skipped byte of a gap (for `linear`, of every skipped byte).
    double open = 0.0;
    /// Cost of each further skipped byte of the same gap (for `linear`, equal to `open`).
    double extend = 0.0;

    static constexpr GapPenalty linear(double perByte) { return {Kind::linear, perByte, perByte}; }
    static constexpr GapPenalty affine(double open, double extend) {
        return {Kind::affine, open, extend};
    }
    static constexpr GapPenalty none() { return {Kind::none, 0.0, 0.0}; }

    friend bool operator==(const GapPenalty&, const GapPenalty&) = default;
};

/// Knobs of the edit-distance scorer. The defaults are the values the switcher ranks with,
/// without a mismatch allowance.
struct EditDistanceConfig {
    int maxEditDistance = 0;
    int longQueryMaxEditDistance = 0;
    int longQueryThreshold = 13;
    double prefixWeight = 1.5;
    double substringWeight = 1.0;
    double wordBoundaryBonus = 0.1;
    double consecutiveBonus = 0.05;
    GapPenalty gapPenalty = GapPenalty::affine(0.03, 0.005);
    double firstMatchBonus = 0.15;
    int firstMatchBonusRange = 10;
    double lengthPenalty = 0.003;
    double acronymWeight = 1.0;
    bool isSubsequenceMatchingEnabled = true;

    friend bool operator==(const EditDistanceConfig&, const EditDistanceConfig&) = default;
};

/// The scoring method of a matcher. Edit distance is the only method so far; the variant leaves
/// room for others without changing the matcher's shape.
using MatchingAlgorithm = std::variant<EditDistanceConfig>;

struct MatchConfig {
    /// The smallest score reported as a match.
    double minScore = 0.3;
    MatchingAlgorithm algorithm = EditDistanceConfig{};

    const EditDistanceConfig& editDistance() const {
        return std::get<EditDistanceConfig>(algorithm);
    }

    friend bool operator==(const MatchConfig&, const MatchConfig&) = default;
};

} // namespace trevlin
