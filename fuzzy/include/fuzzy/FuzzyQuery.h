// A typed text prepared once for scoring many candidates: its normalized bytes, its cheap
// signatures and the edit budget that applies to it.
#pragma once

#include "fuzzy/MatchConfig.h"
#include "fuzzy/Trigrams.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trevlin {

/// Built by `FuzzyMatcher::prepare` and not changed afterwards; share it as `const`.
struct FuzzyQuery {
    /// The text as passed to `prepare` (already trimmed by the caller).
    std::string original;
    /// The normalized text; its size is the query length n.
    std::vector<std::uint8_t> lowercased;
    std::uint64_t charBitmask = 0;
    /// Empty when n < 3.
    TrigramSet trigrams;
    MatchConfig config;
    int effectiveMaxEditDistance = 0;
    /// How many of the query's character classes a candidate may lack.
    int bitmaskTolerance = 0;
    /// The shortest raw candidate length that is scored at all (may be negative).
    std::ptrdiff_t minCandidateLength = 0;
};

/// A candidate shorter than the query by more than the edit budget cannot match.
constexpr bool passesLengthBounds(std::ptrdiff_t candidateLength, std::ptrdiff_t queryLength,
                                  int maxEditDistance) {
    return candidateLength >= queryLength - maxEditDistance;
}

} // namespace trevlin
