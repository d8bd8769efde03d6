// Many candidates prepared once and laid out for a linear scan per query: the texts and their
// normalized forms back to back in two byte pools, and the per-candidate facts in parallel
// arrays, so that the length and class gates read two dense arrays and nothing else.
#pragma once

#include "fuzzy/FuzzyQuery.h"
#include "fuzzy/PreparedCandidate.h"
#include "fuzzy/ScoringBuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace trevlin {

class CandidateList {
public:
    /// Room for `candidates` texts of `bytes` bytes in all, so that adding them does not
    /// reallocate.
    void reserve(std::size_t candidates, std::size_t bytes);

    /// Prepares `text` and appends it; returns its index.
    std::uint32_t add(std::string_view text);

    std::size_t size() const { return charMasks_.size(); }
    bool empty() const { return charMasks_.empty(); }

    PreparedCandidate operator[](std::size_t index) const {
        const std::size_t rawStart = index == 0 ? 0 : rawEnds_[index - 1];
        const std::size_t normalizedStart = index == 0 ? 0 : normalizedEnds_[index - 1];
        return {std::span(raw_).subspan(rawStart, rawEnds_[index] - rawStart),
                std::span(normalized_)
                    .subspan(normalizedStart, normalizedEnds_[index] - normalizedStart),
                {charMasks_[index], boundaryMasks_[index], isASCII_[index] != 0}};
    }

    /// Sets `passes[i]` (for every candidate; `passes` holds `size()` entries) to 1 when
    /// candidate i may match `query`, and to 0 when the scorer's length or character-class gate
    /// would reject it. Branch-free over the two dense arrays; queries of one byte or none have no
    /// such gates, so every candidate passes.
    void markPassingGates(const FuzzyQuery& query, std::span<std::uint8_t> passes) const;

    /// Clears `passes[i]` for every candidate i that fails the scorer's shared-trigram gate
    /// (`FuzzyMatcher::passesTrigramGate`); a query of fewer than four bytes has none.
    void markPassingTrigramGate(const FuzzyQuery& query, std::span<std::uint8_t> passes) const;

    /// Sets `distances[i]`, for every candidate i that `passes` marks, to its substring distance
    /// to the query within the query's edit budget (see `substringEditDistances`), computed for
    /// all of them side by side; the other entries stay as they are. Does nothing for a query
    /// without an edit to spend or too long for the batch: the scorer then computes the distance
    /// itself where it needs it.
    void markSubstringDistances(const FuzzyQuery& query, std::span<const std::uint8_t> passes,
                                std::span<std::int8_t> distances, EditDistanceState& state) const;

    /// Bytes held, for the curious (texts, normalized forms and per-candidate facts).
    std::size_t memoryBytes() const;

private:
    std::vector<std::uint8_t> raw_;
    std::vector<std::uint8_t> normalized_;
    // Where each candidate ends in the pools; it starts where the one before ended.
    std::vector<std::size_t> rawEnds_;
    std::vector<std::size_t> normalizedEnds_;
    // The gates' dense copy of the raw lengths (clamped to 2^32 − 1, far beyond any query).
    std::vector<std::uint32_t> rawLengths_;
    std::vector<std::uint64_t> charMasks_;
    std::vector<std::uint64_t> boundaryMasks_;
    std::vector<std::uint8_t> isASCII_;
};

} // namespace trevlin
