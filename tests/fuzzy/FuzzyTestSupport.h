// Shared helpers for the matcher's tests: the switcher's matcher configuration and byte helpers.
#pragma once

#include "fuzzy/FuzzyMatcher.h"
#include "fuzzy/TextNormalization.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trevlin::testing {

/// The configuration the switcher ranks with. One mismatch is allowed only for queries of four
/// characters or more; all queries in these tests count one character per byte or say otherwise.
inline MatchConfig switcherConfig(bool allowMismatch, std::size_t queryCharacters) {
    EditDistanceConfig ed;
    ed.maxEditDistance = (allowMismatch && queryCharacters >= 4) ? 1 : 0;
    ed.longQueryMaxEditDistance = ed.maxEditDistance;
    ed.longQueryThreshold = 13;
    ed.prefixWeight = 1.5;
    ed.substringWeight = 1.0;
    ed.wordBoundaryBonus = 0.1;
    ed.consecutiveBonus = 0.05;
    ed.gapPenalty = GapPenalty::affine(0.03, 0.005);
    ed.firstMatchBonus = 0.15;
    ed.firstMatchBonusRange = 10;
    ed.lengthPenalty = 0.003;
    ed.acronymWeight = 1.0;
    ed.isSubsequenceMatchingEnabled = true;
    return MatchConfig{0.3, ed};
}

inline FuzzyMatcher switcherMatcher(bool allowMismatch, std::string_view query) {
    return FuzzyMatcher{switcherConfig(allowMismatch, query.size())};
}

inline std::vector<std::uint8_t> bytesOf(std::string_view text) {
    const auto span = asBytes(text);
    return {span.begin(), span.end()};
}

inline std::string textOf(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

} // namespace trevlin::testing
