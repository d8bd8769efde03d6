// The fuzzy matcher: prepares a typed text once, then scores candidate strings against it.
#pragma once

#include "fuzzy/EditDistance.h"
#include "fuzzy/FuzzyQuery.h"
#include "fuzzy/MatchConfig.h"
#include "fuzzy/PreparedCandidate.h"
#include "fuzzy/ScoredMatch.h"
#include "fuzzy/ScoringBuffer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace trevlin {

struct FuzzyMatcher {
    MatchConfig config;

    /// Normalizes the (already trimmed) text and computes its signatures and edit budget.
    FuzzyQuery prepare(std::string_view query) const;

    /// The shared-trigram gate on a normalized candidate: false when it shares too few three-byte
    /// windows with the query to be within its edit budget (queries of four bytes or more).
    static bool passesTrigramGate(const FuzzyQuery& query,
                                  std::span<const std::uint8_t> normalized);

    /// A buffer sized for typical queries and window titles.
    static ScoringBuffer makeBuffer();

    /// Scores one candidate against the query: a match with its score in [minScore, 1] and kind,
    /// or none. Uses only what the query carries; writes only the buffer. Never fails.
    static std::optional<ScoredMatch> score(std::string_view candidate, const FuzzyQuery& query,
                                            ScoringBuffer& buffer);

    /// The same score for a candidate prepared beforehand (`prepareCandidate`): what a keystroke
    /// costs when the candidates outlive it.
    static std::optional<ScoredMatch> score(const PreparedCandidate& candidate,
                                            const FuzzyQuery& query, ScoringBuffer& buffer);

    /// What a pass over many candidates already established about one of them, so that scoring
    /// it does not establish it again. The score is the same.
    struct Known {
        /// It passed `passesTrigramGate`.
        bool passesTrigramGate = false;
        /// What `substringEditDistances` gave for its normalized bytes with the query's edit
        /// budget (`effectiveMaxEditDistance`), or `substringDistanceUnknown`.
        std::int8_t substringDistance = substringDistanceUnknown;
    };

    /// The score of a prepared candidate with what is `known` about it.
    static std::optional<ScoredMatch> score(const PreparedCandidate& candidate,
                                            const FuzzyQuery& query, ScoringBuffer& buffer,
                                            Known known);

    friend bool operator==(const FuzzyMatcher&, const FuzzyMatcher&) = default;
};

} // namespace trevlin
