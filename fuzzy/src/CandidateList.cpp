// Preparation and the batch gates of many candidates.
#include "fuzzy/CandidateList.h"

#include "fuzzy/CharBitmask.h"
#include "fuzzy/EditDistance.h"
#include "fuzzy/FuzzyMatcher.h"
#include "fuzzy/TextNormalization.h"

#include <algorithm>
#include <limits>

namespace trevlin {

namespace {

// Lengths beyond this are stored as this value, so a very long candidate still reads as long to
// the length gate instead of wrapping to a small number.
constexpr std::uint32_t maxStoredLength = std::numeric_limits<std::uint32_t>::max();

// The classes of the query absent from a candidate, tested the way `passesCharBitmask` counts
// them; the common tolerances need no population count.
template <int Tolerance>
[[gnu::always_inline]] inline bool withinTolerance(std::uint64_t absent, int tolerance) {
    if constexpr (Tolerance == 0) {
        return absent == 0;
    } else if constexpr (Tolerance == 1) {
        // Clearing the lowest set bit leaves zero only when at most one class is absent: 0b100 &
        // 0b011 is 0 and passes, while 0b110 & 0b101 is 0b100 and fails.
        return (absent & (absent - 1)) == 0;
    } else {
        // The instantiation with Tolerance 2 serves every tolerance of two or more, so it reads
        // the runtime value instead of the template argument.
        return popcount64(absent) <= tolerance;
    }
}

// Writes 1 or 0 for every candidate in `masks`, with no early exit, so each entry of `passes` up
// to that count is overwritten.
template <int Tolerance>
void markGates(std::span<const std::uint64_t> masks, std::span<const std::uint32_t> lengths,
               std::uint64_t queryMask, std::int64_t minLength, int tolerance,
               std::span<std::uint8_t> passes) {
    const std::size_t count = masks.size();
    const std::uint64_t* mask = masks.data();
    const std::uint32_t* length = lengths.data();
    std::uint8_t* out = passes.data();
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t l = length[i];
        // An empty candidate fails even when minLength is zero or negative, matching the
        // single-candidate scorer, which rejects empty text before any gate.
        const bool longEnough = l != 0 && l >= minLength;
        // Bitwise & on the two bools keeps the loop free of branches; both tests always run.
        out[i] = static_cast<std::uint8_t>(
            longEnough & withinTolerance<Tolerance>(queryMask & ~mask[i], tolerance));
    }
}

} // namespace

// The two byte buffers are sized by total text bytes, and the per-candidate arrays by candidate
// count.
void CandidateList::reserve(std::size_t candidates, std::size_t bytes) {
    raw_.reserve(bytes);
    normalized_.reserve(bytes);
    rawEnds_.reserve(candidates);
    normalizedEnds_.reserve(candidates);
    rawLengths_.reserve(candidates);
    charMasks_.reserve(candidates);
    boundaryMasks_.reserve(candidates);
    isASCII_.reserve(candidates);
}

std::uint32_t CandidateList::add(std::string_view text) {
    const auto raw = asBytes(text);
    const std::size_t rawStart = raw_.size();
    const std::size_t normalizedStart = normalized_.size();
    raw_.insert(raw_.end(), raw.begin(), raw.end());
    // The normalized form is never longer than the text.
    normalized_.resize(normalizedStart + raw.size());
    const PreparedForm form =
        prepareCandidate(std::span(raw_).subspan(rawStart, raw.size()),
                         std::span(normalized_).subspan(normalizedStart, raw.size()));
    // Trims the slot to the length actually written.
    normalized_.resize(normalizedStart + form.normalizedLength);

    // The index is the count of candidates before this one, so it equals the position of every
    // value pushed below.
    const auto index = static_cast<std::uint32_t>(charMasks_.size());
    // Ends are cumulative offsets: candidate i runs from the end of i − 1, or 0, up to its own
    // end.
    rawEnds_.push_back(raw_.size());
    normalizedEnds_.push_back(normalized_.size());
    // Only the gates read this copy of the length, and they compare it with query lengths.
    rawLengths_.push_back(
        static_cast<std::uint32_t>(std::min<std::size_t>(raw.size(), maxStoredLength)));
    charMasks_.push_back(form.traits.charMask);
    boundaryMasks_.push_back(form.traits.boundaryMask);
    isASCII_.push_back(form.traits.isASCII ? 1 : 0);
    return index;
}

void CandidateList::markPassingGates(const FuzzyQuery& query,
                                     std::span<std::uint8_t> passes) const {
    // Entries of `passes` beyond the list's size are left untouched.
    const std::size_t count = std::min(size(), passes.size());
    // Queries of zero or one byte get all gates passed, since scoring handles those queries before
    // any gate.
    if (query.lowercased.size() <= 1) {
        std::fill_n(passes.begin(), count, std::uint8_t{1});
        return;
    }
    const auto masks = std::span(charMasks_).first(count);
    const auto lengths = std::span(rawLengths_).first(count);
    const std::int64_t minLength = query.minCandidateLength;
    // Every tolerance above 1 takes the population-count version.
    switch (query.bitmaskTolerance) {
    case 0:
        markGates<0>(masks, lengths, query.charBitmask, minLength, 0, passes);
        break;
    case 1:
        markGates<1>(masks, lengths, query.charBitmask, minLength, 1, passes);
        break;
    default:
        markGates<2>(masks, lengths, query.charBitmask, minLength, query.bitmaskTolerance, passes);
        break;
    }
}

void CandidateList::markPassingTrigramGate(const FuzzyQuery& query,
                                           std::span<std::uint8_t> passes) const {
    // This only clears entries; with no trigrams every entry keeps its earlier value.
    if (query.trigrams.empty()) return;
    const std::size_t count = std::min(size(), passes.size());
    for (std::size_t i = 0; i < count; ++i)
        if (passes[i] != 0 && !FuzzyMatcher::passesTrigramGate(query, (*this)[i].normalized))
            passes[i] = 0;
}

void CandidateList::markSubstringDistances(const FuzzyQuery& query,
                                           std::span<const std::uint8_t> passes,
                                           std::span<std::int8_t> distances,
                                           EditDistanceState& state) const {
    const std::size_t n = query.lowercased.size();
    // When distances cannot be batched for this query, `distances` is left as it was.
    if (query.effectiveMaxEditDistance < 1 || n < 1 || n > maxBatchedSubstringQuery) return;
    const std::size_t count = std::min({size(), passes.size(), distances.size()});
    std::vector<std::uint32_t> chosen;
    std::vector<std::span<const std::uint8_t>> texts;
    chosen.reserve(count);
    texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (passes[i] == 0) continue;
        chosen.push_back(static_cast<std::uint32_t>(i));
        texts.push_back((*this)[i].normalized);
    }
    // `found[i]` belongs to candidate `chosen[i]`; entries of candidates that failed the gates are
    // never written.
    std::vector<std::int8_t> found(chosen.size());
    substringEditDistances(query.lowercased, texts, query.effectiveMaxEditDistance, found, state);
    for (std::size_t i = 0; i < chosen.size(); ++i)
        distances[chosen[i]] = found[i];
}

std::size_t CandidateList::memoryBytes() const {
    // Counts reserved capacity, not used size, so the figure includes growth headroom.
    return raw_.capacity() + normalized_.capacity() +
           (rawEnds_.capacity() + normalizedEnds_.capacity()) * sizeof(std::size_t) +
           rawLengths_.capacity() * sizeof(std::uint32_t) +
           (charMasks_.capacity() + boundaryMasks_.capacity()) * sizeof(std::uint64_t) +
           isASCII_.capacity();
}

} // namespace trevlin
