// Fuzz target for the matcher: arbitrary bytes become a configuration, a query and a candidate;
// the target prepares, scores (with a buffer that grows and shrinks) and aligns, and checks the
// invariants every result must keep.
//
// Input layout: [flags][query length][query bytes][candidate bytes].
#include "fuzzy/Alignment.h"
#include "fuzzy/CharBitmask.h"
#include "fuzzy/EditDistance.h"
#include "fuzzy/FuzzyMatcher.h"
#include "fuzzy/TextNormalization.h"
#include "fuzzy/WordBoundary.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace {

using namespace trevlin;
using Bytes = std::span<const std::uint8_t>;

// __builtin_trap fires regardless of NDEBUG, so a broken invariant always stops the run and
// libFuzzer reports it as a crash.
void require(bool condition) {
    if (!condition) __builtin_trap();
}

// Bits 0–1 set the maximum edit distance, bit 2 the long-query distance, and bits 3–4 choose the
// gap and bonus variant. Bit 5 set turns subsequence matching off, and bits 6–7 index the minimum
// score. For example, 0x65 gives 1, 1, default gaps, subsequences off and threshold 0.0.
MatchConfig configFrom(std::uint8_t flags) {
    EditDistanceConfig ed; // the switcher's knobs, then varied
    ed.maxEditDistance = flags & 0x3;
    ed.longQueryMaxEditDistance = (flags >> 2) & 0x1;
    switch ((flags >> 3) & 0x3) {
    case 0:
        break;
    case 1:
        ed.gapPenalty = GapPenalty::linear(0.02);
        break;
    case 2:
        ed.gapPenalty = GapPenalty::none();
        break;
    default:
        ed.gapPenalty = GapPenalty::none();
        ed.wordBoundaryBonus = 0;
        ed.consecutiveBonus = 0;
        ed.firstMatchBonus = 0;
        break;
    }
    ed.isSubsequenceMatchingEnabled = (flags & 0x20) == 0;
    // flags >> 6 of a uint8 is 0 to 3, so the index is always in range. The threshold -1.0 lets
    // every score through.
    const double thresholds[] = {0.3, 0.0, 0.6, -1.0};
    return MatchConfig{thresholds[flags >> 6], ed};
}

// Lowercasing may shrink the text but must never grow it, so the buffer is sized to the input and
// trimmed to the returned count.
std::vector<std::uint8_t> normalize(Bytes raw, bool isASCII) {
    std::vector<std::uint8_t> out(raw.size());
    const std::size_t count = lowercaseUTF8(raw, out, isASCII);
    require(count <= raw.size());
    out.resize(count);
    return out;
}

// Checks three things. The ASCII fast path must agree with the general path. The case-insensitive
// bitmask of the raw bytes must equal the plain bitmask of the lowercased bytes. No boundary bit
// may lie past the lowercased length; that test is guarded below 64 because a shift by 64 or more
// is undefined.
void checkNormalization(Bytes raw) {
    const CharBitmaskCheck check = computeCharBitmaskWithASCIICheck(raw);
    const auto general = normalize(raw, false);
    if (check.isASCII) require(normalize(raw, true) == general);
    require(computeCharBitmaskCaseInsensitive(raw) == computeCharBitmask(general));
    const std::uint64_t boundaries = computeBoundaryMaskCompressed(raw, check.isASCII);
    if (general.size() < 64) require((boundaries >> general.size()) == 0);
}

// Each position must lie inside the candidate, hold the same byte as its query byte, and be
// greater than the previous position.
void checkPositions(Bytes query, Bytes candidate, std::span<const std::size_t> positions) {
    for (std::size_t i = 0; i < positions.size(); ++i) {
        require(positions[i] < candidate.size());
        require(candidate[positions[i]] == query[i]);
        if (i > 0) require(positions[i] > positions[i - 1]);
    }
}

// Both aligners must place all query bytes or none. The greedy call reuses and overwrites the same
// positions vector.
void checkAlignment(Bytes query, Bytes candidate, const EditDistanceConfig& config) {
    const std::uint64_t mask = computeBoundaryMask(candidate);
    std::vector<std::size_t> positions(query.size());
    AlignmentState state;
    const AlignmentResult optimal =
        optimalAlignment(query, candidate, mask, positions, state, config);
    require(optimal.positionCount == 0 || optimal.positionCount == query.size());
    checkPositions(query, candidate, std::span(positions).first(optimal.positionCount));
    const std::size_t greedy = findMatchPositions(query, candidate, mask, positions);
    require(greedy == 0 || greedy == query.size());
    checkPositions(query, candidate, std::span(positions).first(greedy));
    // A placement exists exactly when the query occurs in order; the program always finds one.
    if (candidate.size() <= maxOptimalAlignmentCandidateLength && !query.empty()) {
        // This loop is a simple in-order subsequence scan used as the reference; query "ac" in
        // "abc" ends with i at 2, so a full placement is required.
        std::size_t i = 0;
        for (const std::uint8_t b : candidate)
            if (i < query.size() && b == query[i]) ++i;
        require((optimal.positionCount == query.size()) == (i == query.size()));
    }

    // A negative result means no contiguous occurrence; any other result must start an exact copy
    // of the query.
    const std::ptrdiff_t at = findContiguousSubstring(query, candidate);
    if (at >= 0) require(std::equal(query.begin(), query.end(), candidate.begin() + at));
}

// The budget comes from flags & 3, so it ranges from 0 to 3.
void checkDistances(Bytes query, Bytes candidate, int budget) {
    EditDistanceState state;
    const auto prefix = prefixEditDistance(query, candidate, budget, state);
    const auto substring = substringEditDistance(query, candidate, budget, state);
    if (prefix) require(*prefix >= 0 && *prefix <= budget);
    if (substring) require(*substring >= 0 && *substring <= budget);
    // The best-fitting part is never worse than the leading part.
    if (prefix && !query.empty() && !candidate.empty()) require(substring && *substring <= *prefix);
}

} // namespace

// The first byte is the flags and the second caps the query length. For example, {flags, 5, 'a',
// 'b'} gives query length min(5, 2) = 2, query "ab" and an empty candidate.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const std::size_t queryLength = std::min<std::size_t>(data[1], size - 2);
    const Bytes query(data + 2, queryLength);
    const Bytes candidate(data + 2 + queryLength, size - 2 - queryLength);
    const std::string_view queryText(reinterpret_cast<const char*>(query.data()), query.size());
    const std::string_view candidateText(reinterpret_cast<const char*>(candidate.data()),
                                         candidate.size());

    checkNormalization(query);
    checkNormalization(candidate);

    const FuzzyMatcher matcher{configFrom(flags)};
    const FuzzyQuery prepared = matcher.prepare(queryText);
    // The candidate is also prepared as a query, so each round scores in both directions.
    const FuzzyQuery reversed = matcher.prepare(candidateText);
    // The buffer starts small and has a shrink interval of 3, and there are two rounds of two
    // calls each, so the buffer grows and shrinks between calls while the same invariants are
    // checked.
    ScoringBuffer buffer(4, 8);
    buffer.shrinkCheckInterval = 3; // exercise shrinking between calls
    for (int round = 0; round < 2; ++round) {
        for (const auto& [q, c] :
             {std::pair{&prepared, candidateText}, std::pair{&reversed, queryText}}) {
            const auto result = FuzzyMatcher::score(c, *q, buffer);
            if (result) {
                require(result->score <= 1.0);
                require(result->score >= q->config.minScore);
                // Results from score never have the alignment kind.
                require(result->kind != MatchKind::alignment);
            }
        }
    }

    // Alignment and distances are checked on the lowercased bytes rather than the raw ones.
    const auto normalizedQuery = normalize(query, false);
    const auto normalizedCandidate = normalize(candidate, false);
    checkAlignment(normalizedQuery, normalizedCandidate, matcher.config.editDistance());
    checkDistances(normalizedQuery, normalizedCandidate, flags & 0x3);
    return 0;
}
