// A candidate prepared once for scoring against many queries: everything the scorer computes from
// a candidate alone (its character classes, its normalized bytes, its word starts), so that a
// keystroke spends its time only on what depends on the query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace trevlin {

/// The query-independent facts about one candidate, as the unprepared scorer would compute them.
struct CandidateTraits {
    /// `computeCharBitmaskWithASCIICheck` of the raw bytes.
    std::uint64_t charMask = 0;
    /// `computeBoundaryMaskCompressed` of the raw bytes.
    std::uint64_t boundaryMask = 0;
    bool isASCII = true;

    friend bool operator==(const CandidateTraits&, const CandidateTraits&) = default;
};

/// A view of a prepared candidate. The bytes belong to whoever prepared it (a `CandidateList`).
struct PreparedCandidate {
    /// The candidate as given: one-byte queries are scored on these.
    std::span<const std::uint8_t> raw;
    /// `lowercaseUTF8` of the raw bytes.
    std::span<const std::uint8_t> normalized;
    CandidateTraits traits;
};

/// Computes the traits of `raw` and writes its normalized form into `normalizedOut`, which must
/// hold at least `raw.size()` bytes; returns the traits and the normalized length.
struct PreparedForm {
    CandidateTraits traits;
    std::size_t normalizedLength = 0;
};
PreparedForm prepareCandidate(std::span<const std::uint8_t> raw,
                              std::span<std::uint8_t> normalizedOut);

} // namespace trevlin
