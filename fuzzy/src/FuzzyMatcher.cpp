// The fuzzy scorer: decides whether a candidate (an app name, a window title, or both joined)
// matches a prepared query and how well.
//
// Design. Ranking scores every candidate string of every window on every keystroke, so a call is
// a chain of cheap rejection gates followed by up to four scoring stages:
// - Gates, in order of cost: the one-byte query shortcut (a single scan of the raw bytes, no
//   normalization); the length bound (O(1)); the character-class mask (one table lookup per raw
//   byte, before the candidate is even normalized); then normalization into the buffer (one pass)
//   and, for queries of four bytes or more, the shared-trigram count (one pass). Most candidates
//   stop here, having cost one or two linear passes and no table.
// - Stages, each of which may raise the best score: prefix (bounded edit distance against the
//   start of the candidate, O((n + k) · k) in its band), substring (a contiguous occurrence in
//   O(m), else a bounded edit distance over the whole candidate, O(m · k) on ordinary text and
//   O(m · n) at worst, skipped once a prefix scored 0.7),
//   subsequence (the query's bytes in order, only while nothing has matched), acronym (the query
//   against the initials of the words, for 2 to 8 bytes).
// - Alignment: where the query's bytes sit in the candidate, rewarded for word starts, runs and an
//   early start, charged for gaps. Computed at most once per candidate and shared by the stages:
//   greedily for queries of up to 4 bytes and candidates over 512 bytes, otherwise by an O(n · m)
//   dynamic program whose traceback codes live in the buffer.
// - Ceilings: every stage but the acronym subtracts a length penalty, so a stage can know before
//   its costly part (the alignment, the substring distance) that it cannot reach the threshold; it
//   then skips that part. A clean prefix scores 1 whatever its (non-negative) alignment bonus, so
//   it skips the program too. Later stages compute what they need on their own, so results are the
//   same. The one approximation: the substring distance is not attempted when query × candidate
//   exceeds maxSubstringDistanceCells, which only absurdly long pairs reach (and which would
//   otherwise take minutes on repetitive text).
// All scratch memory comes from the caller's ScoringBuffer, so once it has grown to the longest
// candidate a call allocates nothing.
#include "fuzzy/FuzzyMatcher.h"

#include "fuzzy/Alignment.h"
#include "fuzzy/ByteScan.h"
#include "fuzzy/CharBitmask.h"
#include "fuzzy/EditDistance.h"
#include "fuzzy/PreparedCandidate.h"
#include "fuzzy/TextNormalization.h"
#include "fuzzy/Trigrams.h"
#include "fuzzy/WordBoundary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace trevlin {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t defaultQueryCapacity = 64;
constexpr std::size_t defaultCandidateCapacity = 128;

// Query lengths at which behaviour changes.
constexpr std::size_t shortQueryCap = 2;        // up to here the edit cap is 1
constexpr std::size_t minQueryForTolerance = 4; // shorter queries tolerate no missing class
constexpr std::size_t minQueryForTrigramGate = 4;
constexpr std::size_t minQueryForLengthMismatch = 4; // shorter fuzzy matches must have equal length
constexpr std::size_t maxQueryForGreedyAlignment = 4;
constexpr std::size_t minQueryForAcronym = 2;
constexpr std::size_t maxQueryForAcronym = 8;
constexpr int trigramWindowsPerEdit = 3;

// Scoring constants.
constexpr double equalLengthFuzzyBoost = 0.7; // share of the gap to 1 a same-length typo recovers
constexpr double fuzzyAlignmentBonusShare =
    0.8;                                   // cap of alignment bonus as a share of the gap to 1
constexpr double prefixLengthRefund = 0.9; // share of the length penalty refunded to clean prefixes
constexpr double wholeWordLengthRefund =
    0.8; // the same for whole-word substrings and one-byte hits
constexpr double maxLengthRefund = 0.15;
constexpr double substringSkipScore = 0.7; // a prefix this good makes the substring distance moot
constexpr double subsequenceFloor = 0.3;
constexpr double acronymBase = 0.55;
constexpr double acronymCoverageWeight = 0.4;
constexpr std::size_t minAcronymInitials = 3;
constexpr std::size_t maskPositions = 64;
// Typed queries against window titles stay far below this (64 × 2000 bytes is 2^17).
constexpr std::size_t maxSubstringDistanceCells = std::size_t{1} << 24;

struct ScoringState {
    double bestScore = -1.0;
    MatchKind bestKind = MatchKind::prefix;
    std::ptrdiff_t cachedPositionCount = -1;
    double cachedBonus = 0.0;
    bool needsAlignment = false;
    std::uint64_t boundaryMask = 0;
    int effectiveMaxEditDistance = 0;
};

// Everything one call works on.
struct Call {
    Bytes query;     // normalized, n bytes
    Bytes candidate; // normalized, m bytes
    const EditDistanceConfig& config;
    double minScore;
    ScoringBuffer& buffer;
    ScoringState state;
    // The substring distance when a batch computed it beforehand (substringDistanceUnknown if not).
    std::int8_t knownSubstringDistance = substringDistanceUnknown;

    std::size_t n() const { return query.size(); }
    std::size_t m() const { return candidate.size(); }
    std::span<std::size_t> positions() { return std::span(buffer.matchPositions).first(n()); }
};

double firstMatchBonusAt(std::size_t position, const EditDistanceConfig& config) {
    if (config.firstMatchBonus > 0 && config.firstMatchBonusRange > 0 &&
        position < static_cast<std::size_t>(config.firstMatchBonusRange))
        return config.firstMatchBonus *
               (1.0 - static_cast<double>(position) / config.firstMatchBonusRange);
    return 0.0;
}

bool needsAlignment(const EditDistanceConfig& config) {
    return config.wordBoundaryBonus > 0 || config.consecutiveBonus > 0 ||
           config.gapPenalty.kind != GapPenalty::Kind::none || config.firstMatchBonus > 0;
}

std::optional<ScoredMatch> accept(double score, MatchKind kind, double minScore) {
    if (score >= minScore) return ScoredMatch{score, kind};
    return std::nullopt;
}

// One-byte queries: a single scan of the raw bytes, no normalization and no tables. The first
// match at a word start wins outright; otherwise the first match anywhere.
//
// The scan steps over characters as the normalizer reads them: an accented Latin letter (a C3
// pair) is compared by the ASCII letter it folds to, Greek and Cyrillic letters (CE–D1 pairs)
// never equal an ASCII byte and are stepped over, and every other byte is compared lowercased.
// For an ASCII query the bytes that can match are found sixteen at a time (the query byte, its
// capital, and C3 when an accented letter folds to it); a byte found there counts only where the
// step-by-step reading would stand on it (see `standsOnCharacterStart`).
constexpr bool isTwoByteLead(std::uint8_t b) {
    return b == 0xC3 || (b >= 0xCE && b <= 0xD1);
}

// Whether reading character by character from the start stands on `position`. Only two-byte
// leads move the reading by two, so it stands there unless the run of leads just before is odd:
// the first lead of a run is always read (what precedes it moves by one), and each lead read
// skips the next byte.
bool standsOnCharacterStart(Bytes raw, std::size_t position) {
    std::size_t leads = 0;
    while (leads < position && isTwoByteLead(raw[position - 1 - leads]))
        ++leads;
    return leads % 2 == 0;
}

// The ASCII letters an accented Latin letter (a C3 pair) can fold to.
constexpr std::array<bool, 128> makeFoldTargets() {
    std::array<bool, 128> targets{};
    for (int second = 0; second < 256; ++second)
        if (const std::uint8_t folded = foldLatin1(static_cast<std::uint8_t>(second)))
            targets[folded] = true;
    return targets;
}
constexpr std::array<bool, 128> foldTargets = makeFoldTargets();

struct TinyScores {
    double prefix;  // a match at position 0
    double penalty; // of the candidate's length
    const EditDistanceConfig& config;
    double minScore;

    std::optional<ScoredMatch> atWordStart(Bytes raw, std::size_t i, std::size_t width) const {
        double score =
            std::min(config.wordBoundaryBonus + firstMatchBonusAt(i, config) + 1.0, 1.0) - penalty;
        const std::size_t after = i + width;
        if (after >= raw.size() || !isASCIILetterOrDigit(raw[after]))
            score += std::min(wholeWordLengthRefund * penalty, maxLengthRefund);
        return accept(std::min(score, 1.0), MatchKind::substring, minScore);
    }
    std::optional<ScoredMatch> inside(std::ptrdiff_t first) const {
        if (first < 0) return std::nullopt;
        const double score =
            std::min(firstMatchBonusAt(static_cast<std::size_t>(first), config) + 1.0, 1.0) -
            penalty;
        return accept(std::min(score, 1.0), MatchKind::substring, minScore);
    }
};

// The character-by-character reading, for queries that are not ASCII (a stray byte of an
// ill-formed text).
std::optional<ScoredMatch> scoreTinyQuery1ByStepping(Bytes raw, std::uint8_t q,
                                                     const TinyScores& scores) {
    const std::size_t length = raw.size();
    std::ptrdiff_t fallback = -1;
    std::size_t i = 0;
    while (i < length) {
        const std::uint8_t b = raw[i];
        if (b >= 0xCE && b <= 0xD1) {
            i += 2;
            continue;
        }
        std::size_t width = 1;
        bool matched = false;
        if (b == 0xC3) {
            if (i + 1 >= length) break;
            const std::uint8_t folded = foldLatin1(raw[i + 1]);
            matched = folded != 0 && folded == q;
            width = 2;
        } else {
            matched = lowercaseASCII(b) == q;
        }
        if (matched) {
            if (i == 0) return accept(scores.prefix, MatchKind::prefix, scores.minScore);
            if (isWordBoundaryFromPrev(raw[i - 1], raw[i]))
                return scores.atWordStart(raw, i, width);
            if (fallback < 0) fallback = static_cast<std::ptrdiff_t>(i);
        }
        i += width;
    }
    return scores.inside(fallback);
}

std::optional<ScoredMatch> scoreTinyQuery1(Bytes raw, std::uint8_t q,
                                           const EditDistanceConfig& config, double minScore) {
    const std::size_t length = raw.size();
    if (length == 1) {
        if (lowercaseASCII(raw[0]) == q) return ScoredMatch{1.0, MatchKind::exact};
        return std::nullopt;
    }
    // A lone accented letter; an unfolded one never matches.
    if (length == 2 && raw[0] == 0xC3) {
        const std::uint8_t folded = foldLatin1(raw[1]);
        if (folded != 0 && folded == q) return ScoredMatch{1.0, MatchKind::exact};
    }
    if (length < 1) return std::nullopt;

    const double penalty = config.lengthPenalty * static_cast<double>(length - 1);
    const TinyScores scores{
        std::min(std::min(config.wordBoundaryBonus + config.firstMatchBonus + 1.0, 1.0) - penalty +
                     std::min(prefixLengthRefund * penalty, maxLengthRefund),
                 1.0),
        penalty, config, minScore};
    if (q >= 0x80) return scoreTinyQuery1ByStepping(raw, q, scores);

    const std::uint8_t capital = isASCIILower(q) ? static_cast<std::uint8_t>(q - 0x20) : q;
    const std::uint8_t accented = foldTargets[q] ? std::uint8_t{0xC3} : q;
    std::ptrdiff_t fallback = -1;
    for (std::size_t i = findFirstOf(raw, 0, q, capital, accented); i < length;
         i = findFirstOf(raw, i + 1, q, capital, accented)) {
        std::size_t width = 1;
        if (raw[i] == 0xC3) {
            if (i + 1 >= length) break;
            const std::uint8_t folded = foldLatin1(raw[i + 1]);
            if (folded != q) continue; // q is a letter here, never the 0 of "no fold"
            width = 2;
        }
        if (!standsOnCharacterStart(raw, i)) continue;
        if (i == 0) return accept(scores.prefix, MatchKind::prefix, minScore);
        if (isWordBoundaryFromPrev(raw[i - 1], raw[i])) return scores.atWordStart(raw, i, width);
        if (fallback < 0) fallback = static_cast<std::ptrdiff_t>(i);
    }
    return scores.inside(fallback);
}

// Computes the alignment once; later stages reuse it.
std::ptrdiff_t computeAlignmentIfNeeded(Call& call) {
    ScoringState& s = call.state;
    if (s.cachedPositionCount >= 0) return s.cachedPositionCount;
    const auto positions = call.positions();
    std::size_t count = 0;
    double bonus = 0.0;
    if (call.n() > maxQueryForGreedyAlignment) {
        const AlignmentResult r =
            optimalAlignment(call.query, call.candidate, s.boundaryMask, positions,
                             call.buffer.alignmentState, call.config);
        count = r.positionCount;
        bonus = r.bonus;
    } else {
        count = findMatchPositions(call.query, call.candidate, s.boundaryMask, positions);
        if (count > 0)
            bonus = calculateBonuses(positions.first(count), call.candidate, s.boundaryMask,
                                     call.config);
    }
    s.cachedPositionCount = static_cast<std::ptrdiff_t>(count);
    s.cachedBonus = bonus;
    return s.cachedPositionCount;
}

// A clean match takes the whole bonus; a fuzzy one at most a share of what separates it from 1.
double applyAlignmentBonus(double score, int distance, const ScoringState& s) {
    if (s.cachedPositionCount <= 0) return score;
    if (distance == 0) return std::min(score + s.cachedBonus, 1.0);
    return score + std::min((1.0 - score) * fuzzyAlignmentBonusShare, s.cachedBonus);
}

double lengthPenalty(const Call& call) {
    return call.config.lengthPenalty * static_cast<double>(call.m() - call.n());
}

// The best a stage can end with when its score before the length penalty is at most `ceiling`
// and `refundShare` of the penalty may come back (0 when it cannot).
double ceilingAfterLength(const Call& call, double ceiling, double refundShare) {
    if (call.m() <= call.n()) return std::min(ceiling, 1.0);
    const double penalty = lengthPenalty(call);
    return ceiling - penalty +
           (refundShare > 0 ? std::min(refundShare * penalty, maxLengthRefund) : 0.0);
}

// Returns whether the candidate starts with the query exactly.
bool scorePrefix(Call& call) {
    ScoringState& s = call.state;
    // The leading parts of a candidate are among its parts: when none of them is within budget,
    // no prefix is either.
    if (call.knownSubstringDistance == substringDistanceOverBudget && call.m() > 0) return false;
    const auto d = prefixEditDistance(call.query, call.candidate, s.effectiveMaxEditDistance,
                                      call.buffer.editDistanceState);
    if (!d) return false;
    const std::size_t n = call.n(), m = call.m();
    if (n<minQueryForLengthMismatch&& * d> 0 && m != n) return false;
    // Scores before the length penalty never exceed 1.
    if (ceilingAfterLength(call, 1.0, *d == 0 ? prefixLengthRefund : 0.0) < call.minScore)
        return *d == 0;
    double score = normalizedScore(*d, n, MatchKind::prefix, call.config);
    if (*d > 0 && m == n) score += (1.0 - score) * equalLengthFuzzyBoost;
    // A clean prefix already scores 1, and with non-negative bonuses the optimal alignment's bonus
    // is at least that of the prefix placement itself, so it cannot change the capped score; the
    // program is left to a later stage that needs its positions.
    const bool bonusIsMoot = *d == 0 && score >= 1.0 && n > maxQueryForGreedyAlignment &&
                             call.config.wordBoundaryBonus >= 0 &&
                             call.config.consecutiveBonus >= 0;
    if (s.needsAlignment && !bonusIsMoot) {
        computeAlignmentIfNeeded(call);
        score = applyAlignmentBonus(score, *d, s);
    }
    if (m > n) {
        const double penalty = lengthPenalty(call);
        score -= penalty;
        if (*d == 0) score += std::min(prefixLengthRefund * penalty, maxLengthRefund);
    }
    score = std::min(score, 1.0);
    if (score >= call.minScore) {
        s.bestScore = score;
        s.bestKind = MatchKind::prefix;
    }
    return *d == 0;
}

void scoreSubstring(Call& call) {
    ScoringState& s = call.state;
    const std::size_t n = call.n(), m = call.m();
    // A known distance other than 0 (the budget is never negative here) says there is no
    // occurrence.
    const std::int8_t known = call.knownSubstringDistance;
    const bool lacksOccurrence = known > 0 || known == substringDistanceOverBudget;
    const std::ptrdiff_t k =
        lacksOccurrence ? -1
                        : findContiguousSubstring(call.query, call.candidate,
                                                  std::span(call.buffer.editDistanceState.row));
    int e = 0;
    if (k < 0) {
        if (s.bestScore >= substringSkipScore) return;
        // Without an occurrence the distance is at least 1, so no length refund applies.
        if (ceilingAfterLength(call, 1.0, 0.0) < call.minScore) return;
        // Without an occurrence the distance is at least 1: a budget of 0 cannot be met.
        if (s.effectiveMaxEditDistance < 1 || n * m > maxSubstringDistanceCells) return;
        const auto d =
            known == substringDistanceUnknown
                ? substringEditDistance(call.query, call.candidate, s.effectiveMaxEditDistance,
                                        call.buffer.editDistanceState)
            : known >= 0 ? std::optional<int>(known)
                         : std::nullopt;
        if (!d) return;
        e = *d;
        if (n < minQueryForLengthMismatch && e > 0 && m != n) return;
    }
    double score = normalizedScore(e, n, MatchKind::substring, call.config);
    const auto positions = call.positions();
    if (s.needsAlignment) {
        if (k >= 0) {
            for (std::size_t i = 0; i < n; ++i)
                positions[i] = static_cast<std::size_t>(k) + i;
            s.cachedPositionCount = static_cast<std::ptrdiff_t>(n);
            s.cachedBonus =
                calculateBonuses(positions, call.candidate, s.boundaryMask, call.config);
        }
        computeAlignmentIfNeeded(call);
        score = applyAlignmentBonus(score, e, s);
    }
    if (m > n) {
        const double penalty = lengthPenalty(call);
        score -= penalty;
        if (e == 0 && s.cachedPositionCount == static_cast<std::ptrdiff_t>(n)) {
            const std::size_t first = positions[0], last = positions[n - 1];
            const bool contiguous = last - first + 1 == n;
            const bool endsWord = last + 1 >= m || !isASCIILetterOrDigit(call.candidate[last + 1]);
            if (contiguous && endsWord && isWordBoundary(first, call.candidate))
                score += std::min(wholeWordLengthRefund * penalty, maxLengthRefund);
        }
    }
    score = std::min(score, 1.0);
    if (score > s.bestScore && score >= call.minScore) {
        s.bestScore = score;
        s.bestKind = MatchKind::substring;
    }
}

bool occursInOrder(Bytes query, Bytes candidate) {
    const std::uint8_t* at = candidate.data();
    const std::uint8_t* const end = at + candidate.size();
    for (const std::uint8_t b : query) {
        if (at == end) return false;
        const auto rest = static_cast<std::size_t>(end - at);
        const std::size_t found = findFirstOf({at, rest}, 0, b, b, b);
        if (found == rest) return false;
        at += found + 1;
    }
    return true;
}

// The query's bytes in order with gaps between them; reported as a substring match.
void scoreSubsequence(Call& call) {
    ScoringState& s = call.state;
    const std::size_t n = call.n(), m = call.m();
    if (ceilingAfterLength(call, std::max(1.0, call.config.substringWeight), 0.0) < call.minScore)
        return;
    if (s.cachedPositionCount < 0) {
        if (m == 0 || !occursInOrder(call.query, call.candidate)) return;
        computeAlignmentIfNeeded(call);
    }
    if (s.cachedPositionCount != static_cast<std::ptrdiff_t>(n)) return;
    const auto positions = call.positions();
    std::size_t gaps = 0;
    for (std::size_t i = 1; i < n; ++i)
        gaps += positions[i] - positions[i - 1] - 1;
    double score = std::max(1.0 - static_cast<double>(gaps + positions[0]) / static_cast<double>(m),
                            subsequenceFloor) *
                   call.config.substringWeight;
    score += std::min((1.0 - score) * fuzzyAlignmentBonusShare, s.cachedBonus);
    if (m > n) score -= lengthPenalty(call);
    score = std::min(score, 1.0);
    if (score > s.bestScore && score >= call.minScore) {
        s.bestScore = score;
        s.bestKind = MatchKind::substring;
    }
}

// The query against the initials of the candidate's words: "vsc" for "Visual Studio Code".
void scoreAcronym(Call& call) {
    ScoringState& s = call.state;
    const std::size_t n = call.n(), m = call.m();
    if (n < minQueryForAcronym || n > maxQueryForAcronym) return;
    const Bytes c = call.candidate;
    std::size_t wordCount = static_cast<std::size_t>(popcount64(s.boundaryMask));
    for (std::size_t p = maskPositions; p < m; ++p)
        if (isWordBoundaryFromPrev(c[p - 1], c[p])) ++wordCount;
    if (wordCount < minAcronymInitials || wordCount < n) return;
    // The score depends only on how many words there are: when it could not win, the initials
    // need not be read.
    const double score = std::min(
        call.config.acronymWeight * (acronymBase + acronymCoverageWeight * static_cast<double>(n) /
                                                       static_cast<double>(wordCount)),
        1.0);
    if (!(score > s.bestScore && score >= call.minScore)) return;

    // The query must be a subsequence of the initials, read in order.
    std::size_t consumed = 0;
    for (std::uint64_t bits = s.boundaryMask; bits != 0 && consumed < n; bits &= bits - 1)
        if (c[static_cast<std::size_t>(std::countr_zero(bits))] == call.query[consumed]) ++consumed;
    for (std::size_t p = maskPositions; p < m && consumed < n; ++p)
        if (isWordBoundaryFromPrev(c[p - 1], c[p]) && c[p] == call.query[consumed]) ++consumed;
    if (consumed < n) return;
    s.bestScore = score;
    s.bestKind = MatchKind::acronym;
}

// The stages, once the gates have passed: prefix, substring, subsequence, acronym.
std::optional<ScoredMatch> scoreStages(Bytes q, Bytes candidate, std::uint64_t boundaryMask,
                                       const FuzzyQuery& query, ScoringBuffer& buffer,
                                       std::int8_t knownSubstringDistance) {
    const EditDistanceConfig& config = query.config.editDistance();
    const double minScore = query.config.minScore;
    Call call{q, candidate, config, minScore, buffer, {}, knownSubstringDistance};
    call.state.boundaryMask = boundaryMask;
    call.state.needsAlignment = needsAlignment(config);
    call.state.effectiveMaxEditDistance = query.effectiveMaxEditDistance;
    // Without an edit to spend, every stage needs the query's bytes in order in the candidate (as
    // its start, an occurrence, a subsequence or among the initials): a candidate that lacks them
    // is out before any stage runs. So is one whose every part is known to be beyond the budget:
    // the two edit-distance stages cannot match it, and the other two need the bytes in order.
    const bool editsCannotMatch =
        query.effectiveMaxEditDistance <= 0 ||
        (knownSubstringDistance == substringDistanceOverBudget && !candidate.empty());
    if (editsCannotMatch && !occursInOrder(q, candidate)) return std::nullopt;

    if (!scorePrefix(call)) scoreSubstring(call);
    if (config.isSubsequenceMatchingEnabled && call.state.bestScore < minScore)
        scoreSubsequence(call);
    scoreAcronym(call);

    if (call.state.bestScore >= minScore)
        return ScoredMatch{std::min(call.state.bestScore, 1.0), call.state.bestKind};
    return std::nullopt;
}

} // namespace

FuzzyQuery FuzzyMatcher::prepare(std::string_view text) const {
    FuzzyQuery query;
    query.original = std::string(text);
    const Bytes raw = asBytes(text);
    const bool isASCII =
        std::all_of(raw.begin(), raw.end(), [](std::uint8_t b) { return b < 0x80; });
    query.lowercased.resize(raw.size());
    query.lowercased.resize(lowercaseUTF8(raw, query.lowercased, isASCII));
    const std::size_t n = query.lowercased.size();
    query.charBitmask = computeCharBitmask(query.lowercased);
    if (n >= 3) query.trigrams = computeTrigrams(query.lowercased);

    const EditDistanceConfig& ed = config.editDistance();
    const bool isLong = n >= static_cast<std::size_t>(std::max(ed.longQueryThreshold, 0));
    const int budget = isLong ? ed.longQueryMaxEditDistance : ed.maxEditDistance;
    // Each edit must leave most of the query intact: at most (n − 1) / 2 edits.
    const std::size_t cap = n > shortQueryCap ? (n - 1) / 2 : 1;
    const int capped =
        static_cast<int>(std::min<std::size_t>(cap, static_cast<std::size_t>(std::max(budget, 0))));
    query.effectiveMaxEditDistance = capped; // a negative budget counts as none
    query.minCandidateLength = static_cast<std::ptrdiff_t>(n) - capped;
    query.bitmaskTolerance = n < minQueryForTolerance ? 0 : capped;
    query.config = config;
    return query;
}

bool FuzzyMatcher::passesTrigramGate(const FuzzyQuery& query,
                                     std::span<const std::uint8_t> normalized) {
    if (query.lowercased.size() < minQueryForTrigramGate) return true;
    const auto total = static_cast<std::ptrdiff_t>(query.trigrams.size());
    const std::ptrdiff_t allowance = trigramWindowsPerEdit * query.effectiveMaxEditDistance;
    return allowance >= total || total <= 0 ||
           hasSharedTrigrams(normalized, query.trigrams, total - allowance);
}

ScoringBuffer FuzzyMatcher::makeBuffer() {
    return ScoringBuffer(defaultQueryCapacity, defaultCandidateCapacity);
}

std::optional<ScoredMatch> FuzzyMatcher::score(std::string_view candidateText,
                                               const FuzzyQuery& query, ScoringBuffer& buffer) {
    const Bytes raw = asBytes(candidateText);
    const Bytes q(query.lowercased);
    const std::size_t n = q.size();
    const EditDistanceConfig& config = query.config.editDistance();
    const double minScore = query.config.minScore;

    buffer.recordUsage(n, raw.size());
    if (n == 1) return scoreTinyQuery1(raw, q[0], config, minScore);
    if (n == 0) return ScoredMatch{1.0, MatchKind::exact};
    if (raw.empty() || static_cast<std::ptrdiff_t>(raw.size()) < query.minCandidateLength)
        return std::nullopt;

    const CharBitmaskCheck classes = computeCharBitmaskWithASCIICheck(raw);
    if (!passesCharBitmask(query.charBitmask, classes.mask, query.bitmaskTolerance))
        return std::nullopt;

    buffer.editDistanceState.ensureCapacity(n);
    if (buffer.candidateStorage.bytes.size() < raw.size())
        buffer.candidateStorage.bytes = std::vector<std::uint8_t>(raw.size());
    if (buffer.matchPositions.size() < n) buffer.matchPositions = std::vector<std::size_t>(n);
    const std::size_t m = lowercaseUTF8(raw, buffer.candidateStorage.bytes, classes.isASCII);
    const Bytes candidate = Bytes(buffer.candidateStorage.bytes).first(m);

    if (m == n && sameBytes(candidate.data(), q.data(), n))
        return ScoredMatch{1.0, MatchKind::exact};

    if (!passesTrigramGate(query, candidate)) return std::nullopt;

    return scoreStages(q, candidate, computeBoundaryMaskCompressed(raw, classes.isASCII), query,
                       buffer, substringDistanceUnknown);
}

std::optional<ScoredMatch> FuzzyMatcher::score(const PreparedCandidate& prepared,
                                               const FuzzyQuery& query, ScoringBuffer& buffer) {
    return score(prepared, query, buffer, Known{});
}

std::optional<ScoredMatch> FuzzyMatcher::score(const PreparedCandidate& prepared,
                                               const FuzzyQuery& query, ScoringBuffer& buffer,
                                               Known known) {
    // The same steps as above, with the candidate's own passes already done.
    const Bytes raw = prepared.raw;
    const Bytes q(query.lowercased);
    const std::size_t n = q.size();
    const EditDistanceConfig& config = query.config.editDistance();
    const double minScore = query.config.minScore;

    buffer.recordUsage(n, raw.size());
    if (n == 1) return scoreTinyQuery1(raw, q[0], config, minScore);
    if (n == 0) return ScoredMatch{1.0, MatchKind::exact};
    if (raw.empty() || static_cast<std::ptrdiff_t>(raw.size()) < query.minCandidateLength)
        return std::nullopt;
    if (!passesCharBitmask(query.charBitmask, prepared.traits.charMask, query.bitmaskTolerance))
        return std::nullopt;

    buffer.editDistanceState.ensureCapacity(n);
    if (buffer.matchPositions.size() < n) buffer.matchPositions = std::vector<std::size_t>(n);
    const Bytes candidate = prepared.normalized;
    const std::size_t m = candidate.size();

    if (m == n && sameBytes(candidate.data(), q.data(), n))
        return ScoredMatch{1.0, MatchKind::exact};

    if (!known.passesTrigramGate && !passesTrigramGate(query, candidate)) return std::nullopt;

    return scoreStages(q, candidate, prepared.traits.boundaryMask, query, buffer,
                       known.substringDistance);
}

PreparedForm prepareCandidate(std::span<const std::uint8_t> raw,
                              std::span<std::uint8_t> normalizedOut) {
    const CharBitmaskCheck classes = computeCharBitmaskWithASCIICheck(raw);
    PreparedForm form;
    form.traits.charMask = classes.mask;
    form.traits.isASCII = classes.isASCII;
    form.traits.boundaryMask = computeBoundaryMaskCompressed(raw, classes.isASCII);
    form.normalizedLength = lowercaseUTF8(raw, normalizedOut, classes.isASCII);
    return form;
}

} // namespace trevlin
