// The scorer skips work that cannot change its answer (stages whose ceiling is below the
// threshold, the alignment of a clean prefix, a substring distance with no budget). This test
// holds it to a plain, unshortened rendering of the scoring steps over many random pairs.
#include "fuzzy/Alignment.h"
#include "fuzzy/CandidateList.h"
#include "fuzzy/CharBitmask.h"
#include "fuzzy/EditDistance.h"
#include "fuzzy/FuzzyMatcher.h"
#include "fuzzy/FuzzyTestSupport.h"
#include "fuzzy/WordBoundary.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace trevlin {
namespace {

using Bytes = std::span<const std::uint8_t>;

// A one-byte query, read character by character from the start: the first match at a word start
// wins, else the first match.
std::optional<ScoredMatch> referenceOneByteScore(Bytes raw, std::uint8_t q,
                                                 const EditDistanceConfig& c, double minScore) {
    const std::size_t length = raw.size();
    // accept turns a computed score into a match only when it reaches minScore; the exact cases
    // below return without this check.
    const auto accept = [&](double score, MatchKind kind) -> std::optional<ScoredMatch> {
        if (score >= minScore) return ScoredMatch{score, kind};
        return std::nullopt;
    };
    // The first-match bonus shrinks linearly with the byte offset and is gone from offset 10 on.
    // At offset 3 it is 0.7 of firstMatchBonus.
    const auto firstBonus = [&](std::size_t at) {
        return at < 10 ? c.firstMatchBonus * (1.0 - static_cast<double>(at) / 10) : 0.0;
    };
    // A one-byte candidate is exact when its ASCII-lowercased byte equals the query byte.
    // Otherwise it never matches, whatever minScore is.
    if (length == 1) {
        if (lowercaseASCII(raw[0]) == q) return ScoredMatch{1.0, MatchKind::exact};
        return std::nullopt;
    }
    // A lone two-byte character led by 0xC3 is also exact when its second byte folds to the query
    // byte. Requiring a nonzero fold keeps an unfoldable byte from matching a NUL query.
    if (length == 2 && raw[0] == 0xC3 && foldLatin1(raw[1]) != 0 && foldLatin1(raw[1]) == q)
        return ScoredMatch{1.0, MatchKind::exact};
    // The empty candidate is only tested after the one- and two-byte cases, and it never matches.
    if (length == 0) return std::nullopt;
    // Every byte past the first costs one lengthPenalty, so a 6-byte candidate pays five of them.
    const double penalty = c.lengthPenalty * static_cast<double>(length - 1);
    // Offset of the first match that is not at a word boundary, or -1 while none has been seen.
    std::ptrdiff_t first = -1;
    for (std::size_t i = 0; i < length;) {
        const std::uint8_t b = raw[i];
        // Leads 0xCE through 0xD1 are stepped over together with the byte after them and never
        // match. Such a lead in the last byte steps past the end, which ends the loop.
        if (b >= 0xCE && b <= 0xD1) {
            i += 2;
            continue;
        }
        std::size_t width = 1;
        bool matched = lowercaseASCII(b) == q;
        // A 0xC3 lead compares its folded second byte instead of itself and is two bytes wide. A
        // 0xC3 in the last byte ends the scan without reading further.
        if (b == 0xC3) {
            if (i + 1 >= length) break;
            matched = foldLatin1(raw[i + 1]) != 0 && foldLatin1(raw[i + 1]) == q;
            width = 2;
        }
        // A match at offset 0 returns at once as a prefix. The bonuses are capped at 1, the
        // penalty is taken, and up to 0.9 of it (at most 0.15) is given back. With a penalty of
        // 0.05 and non-negative bonuses the score is 1 - 0.05 + 0.045 = 0.995.
        if (matched && i == 0)
            return accept(std::min(std::min(c.wordBoundaryBonus + c.firstMatchBonus + 1.0, 1.0) -
                                       penalty + std::min(0.9 * penalty, 0.15),
                                   1.0),
                          MatchKind::prefix);
        // Here i is above 0, so the previous byte exists. The first boundary match returns even
        // when an earlier non-boundary match was recorded.
        if (matched && isWordBoundaryFromPrev(raw[i - 1], b)) {
            double score = std::min(c.wordBoundaryBonus + firstBonus(i) + 1.0, 1.0) - penalty;
            // When the matched character ends the text, or the next byte is not an ASCII letter or
            // digit, up to 0.8 of the penalty (at most 0.15) is given back.
            if (i + width >= length || !isASCIILetterOrDigit(raw[i + width]))
                score += std::min(0.8 * penalty, 0.15);
            return accept(std::min(score, 1.0), MatchKind::substring);
        }
        if (matched && first < 0) first = static_cast<std::ptrdiff_t>(i);
        i += width;
    }
    // With no boundary match, the first recorded match scores with the first-match bonus alone. No
    // match at all gives nothing.
    if (first < 0) return std::nullopt;
    return accept(
        std::min(std::min(firstBonus(static_cast<std::size_t>(first)) + 1.0, 1.0) - penalty, 1.0),
        MatchKind::substring);
}

// Every step in order, nothing skipped.
std::optional<ScoredMatch> referenceScore(std::string_view candidateText, const FuzzyQuery& query) {
    const Bytes raw = asBytes(candidateText);
    const Bytes q(query.lowercased);
    const std::size_t n = q.size();
    const EditDistanceConfig& c = query.config.editDistance();
    const double minScore = query.config.minScore;
    // An empty query matches every candidate exactly, before any gate or threshold.
    if (n == 0) return ScoredMatch{1.0, MatchKind::exact};
    // One-byte queries never reach the gates below; they follow the character-by-character rules
    // above.
    if (n == 1) return referenceOneByteScore(raw, q[0], c, minScore);
    // Candidates shorter than the query's minimum length are turned away before anything else is
    // computed.
    if (raw.empty() || static_cast<std::ptrdiff_t>(raw.size()) < query.minCandidateLength)
        return std::nullopt;
    // The character-class mask comes from the raw bytes. The candidate is dropped when its classes
    // differ from the query's by more than the tolerance.
    const CharBitmaskCheck classes = computeCharBitmaskWithASCIICheck(raw);
    if (!passesCharBitmask(query.charBitmask, classes.mask, query.bitmaskTolerance))
        return std::nullopt;
    // The buffer starts at the raw size and is cut to the length lowercaseUTF8 returns. Every
    // later stage reads this normalized text.
    std::vector<std::uint8_t> normalized(raw.size());
    normalized.resize(lowercaseUTF8(raw, normalized, classes.isASCII));
    const Bytes cand(normalized);
    const std::size_t m = cand.size();
    // Equality after normalization is exact at full score, ahead of all other stages.
    if (m == n && std::equal(cand.begin(), cand.end(), q.begin()))
        return ScoredMatch{1.0, MatchKind::exact};
    // Each edit can spoil up to three of the query's trigrams, so a candidate sharing fewer than
    // total minus 3k is rejected. With 6 trigrams and k = 1, at least 3 must be shared. When 3k
    // reaches the total, the gate lets everything through.
    if (n >= 4) {
        const auto total = static_cast<std::ptrdiff_t>(query.trigrams.size());
        const std::ptrdiff_t allowance = 3 * query.effectiveMaxEditDistance;
        if (allowance < total && total > 0 &&
            static_cast<std::ptrdiff_t>(countSharedTrigrams(cand, query.trigrams)) <
                total - allowance)
            return std::nullopt;
    }
    // Word boundaries come from the raw text, not the normalized one. They feed the alignment, the
    // whole-word check and the acronym initials.
    const std::uint64_t mask = computeBoundaryMaskCompressed(raw, classes.isASCII);
    // The prefix and substring stages align only when some bonus or gap penalty can move the
    // score. With all of them off, those stages score from the distances alone.
    const bool needsAlignment = c.wordBoundaryBonus > 0 || c.consecutiveBonus > 0 ||
                                c.gapPenalty.kind != GapPenalty::Kind::none ||
                                c.firstMatchBonus > 0;
    const int k = query.effectiveMaxEditDistance;
    double best = -1;
    MatchKind kind = MatchKind::prefix;
    // cachedCount stays -1 until align() runs. After that, the positions and bonus are shared by
    // every later stage, and the substring stage may also fill them itself.
    std::ptrdiff_t cachedCount = -1;
    double cachedBonus = 0;
    std::vector<std::size_t> positions(n);
    AlignmentState alignment;
    EditDistanceState rows;

    auto align = [&] {
        if (cachedCount >= 0) return;
        // Queries longer than 4 bytes get an optimal alignment. Shorter ones use
        // findMatchPositions and take bonuses only over the positions found, with no bonus when
        // there are none.
        if (n > 4) {
            const auto r = optimalAlignment(q, cand, mask, positions, alignment, c);
            cachedCount = static_cast<std::ptrdiff_t>(r.positionCount);
            cachedBonus = r.bonus;
        } else {
            const std::size_t count = findMatchPositions(q, cand, mask, positions);
            cachedCount = static_cast<std::ptrdiff_t>(count);
            cachedBonus =
                count > 0 ? calculateBonuses(std::span(positions).first(count), cand, mask, c) : 0;
        }
    };
    // Without aligned positions the score is left alone. An exact distance adds the whole bonus,
    // capped at 1. With edits the bonus is limited to 0.8 of the headroom: 0.6 with a bonus of 0.5
    // becomes 0.6 + min(0.32, 0.5) = 0.92.
    auto bonus = [&](double score, int d) {
        if (cachedCount <= 0) return score;
        return d == 0 ? std::min(score + cachedBonus, 1.0)
                      : score + std::min((1 - score) * 0.8, cachedBonus);
    };
    // Only bytes beyond the query's length are penalized; a candidate no longer than the query
    // pays nothing.
    const double penalty = m > n ? c.lengthPenalty * static_cast<double>(m - n) : 0;

    bool exactPrefix = false;
    // A prefix within k edits is scored unless the query is under 4 bytes, has edits, and the
    // lengths differ. Short queries accept a typo only against a candidate of their own length.
    if (const auto d = prefixEditDistance(q, cand, k, rows); d && !(n < 4 && *d > 0 && m != n)) {
        exactPrefix = *d == 0;
        double score = normalizedScore(*d, n, MatchKind::prefix, c);
        // A typo in a same-length candidate closes 70% of the gap to 1, so 0.6 becomes 0.88.
        if (*d > 0 && m == n) score += (1 - score) * 0.7;
        if (needsAlignment) {
            align();
            score = bonus(score, *d);
        }
        // A longer candidate pays the length penalty. Only an exact prefix gets up to 0.9 of it
        // back, at most 0.15.
        if (m > n) score += -penalty + (*d == 0 ? std::min(0.9 * penalty, 0.15) : 0);
        score = std::min(score, 1.0);
        if (score >= minScore) best = score, kind = MatchKind::prefix;
    } else if (d) {
        exactPrefix = *d == 0;
    }
    // A candidate that starts with the query exactly skips the substring stage.
    if (!exactPrefix) {
        // A contiguous occurrence counts as distance 0 without running the edit distance. The edit
        // distance is tried only while the best score so far is under 0.7.
        const std::ptrdiff_t at = findContiguousSubstring(q, cand);
        std::optional<int> e;
        if (at >= 0) {
            e = 0;
        } else if (best < 0.7) {
            e = substringEditDistance(q, cand, k, rows);
            // The short-query rule from the prefix stage applies here too.
            if (e && n < 4 && *e > 0 && m != n) e.reset();
        }
        if (e) {
            double score = normalizedScore(*e, n, MatchKind::substring, c);
            if (needsAlignment) {
                // For a contiguous hit, the positions are the run itself and the cache is filled,
                // so the align() that follows does nothing. Otherwise align() reuses any positions
                // left by the prefix stage.
                if (at >= 0) {
                    for (std::size_t i = 0; i < n; ++i)
                        positions[i] = static_cast<std::size_t>(at) + i;
                    cachedCount = static_cast<std::ptrdiff_t>(n);
                    cachedBonus = calculateBonuses(positions, cand, mask, c);
                }
                align();
                score = bonus(score, *e);
            }
            if (m > n) {
                score -= penalty;
                // The whole-word give-back needs an exact hit whose cached positions span exactly
                // n bytes. The run must start at a word boundary and end at the text's end or
                // before a byte that is not an ASCII letter or digit.
                if (*e == 0 && cachedCount == static_cast<std::ptrdiff_t>(n) &&
                    positions[n - 1] - positions[0] + 1 == n &&
                    isWordBoundary(positions[0], cand) &&
                    (positions[n - 1] + 1 >= m ||
                     !isASCIILetterOrDigit(cand[positions[n - 1] + 1])))
                    score += std::min(0.8 * penalty, 0.15);
            }
            score = std::min(score, 1.0);
            // A later stage replaces the best only with a strictly higher score, so a tie keeps
            // the earlier kind.
            if (score > best && score >= minScore) best = score, kind = MatchKind::substring;
        }
    }
    // The subsequence stage runs only when it is enabled and nothing so far reached minScore.
    if (c.isSubsequenceMatchingEnabled && best < minScore) {
        bool run = true;
        // When nothing has been aligned yet, a greedy in-order scan first checks that every query
        // byte appears in order, and only then calls align(). An empty candidate never runs.
        if (cachedCount < 0) {
            std::size_t i = 0;
            for (const auto b : cand)
                if (i < n && b == q[i]) ++i;
            run = m > 0 && i == n;
            if (run) align();
        }
        // Only an alignment covering all n query bytes is scored.
        if (run && cachedCount == static_cast<std::ptrdiff_t>(n)) {
            std::size_t gaps = 0;
            for (std::size_t i = 1; i < n; ++i)
                gaps += positions[i] - positions[i - 1] - 1;
            // The score falls with the share of the candidate spent before the first hit and
            // between hits, and is floored at 0.3 before substringWeight. Positions 2, 3 and 5 in
            // 10 bytes give 1 gap byte plus offset 2, so 1 - 3/10 = 0.7.
            double score =
                std::max(1 - static_cast<double>(gaps + positions[0]) / static_cast<double>(m),
                         0.3) *
                c.substringWeight;
            // This stage always applies the with-edits bonus rule: at most 0.8 of the headroom.
            score += std::min((1 - score) * 0.8, cachedBonus);
            if (m > n) score -= penalty;
            score = std::min(score, 1.0);
            if (score > best && score >= minScore) best = score, kind = MatchKind::substring;
        }
    }
    // The acronym stage takes queries of 2 to 8 bytes and collects the normalized byte at each
    // word boundary, in order.
    if (n >= 2 && n <= 8) {
        std::vector<std::uint8_t> initials;
        for (std::size_t p = 0; p < m; ++p)
            if (isBoundaryAt(p, cand, mask)) initials.push_back(cand[p]);
        // There must be at least three initials, and no fewer than the query's byte count. The
        // query must then be a greedy in-order subsequence of the initials.
        if (initials.size() >= 3 && initials.size() >= n) {
            std::size_t consumed = 0;
            for (const auto b : initials)
                if (consumed < n && b == q[consumed]) ++consumed;
            if (consumed == n) {
                // Fewer unused initials score higher: 3 query bytes over 5 initials give 0.55 +
                // 0.24 = 0.79 before acronymWeight, capped at 1.
                const double score =
                    std::min(c.acronymWeight * (0.55 + 0.4 * static_cast<double>(n) /
                                                           static_cast<double>(initials.size())),
                             1.0);
                if (score > best && score >= minScore) best = score, kind = MatchKind::acronym;
            }
        }
    }
    // Nothing below minScore is returned, and the result is capped at 1 once more.
    if (best >= minScore) return ScoredMatch{std::min(best, 1.0), kind};
    return std::nullopt;
}

// Whole pieces are appended until the length is reached, so the text can overshoot by up to three
// bytes, and a length of 0 gives an empty text. The pieces mix ASCII words, doubled-weight spaces
// and punctuation with two- and three-byte UTF-8 characters.
std::string randomText(std::mt19937& random, std::size_t length) {
    static const std::vector<std::string> pieces = {
        "a",        "b",  "c",   "d",   "e",   "s",   "t",        "A",        "B",
        "S",        " ",  " ",   "-",   "_",   "1",   "\xC3\xA9", "\xC3\x89", "\xE2\x80\x94",
        "\xCE\xA3", "ab", "abc", "sat", "cab", "test"};
    std::string text;
    while (text.size() < length)
        text += pieces[random() % pieces.size()];
    return text;
}

TEST(FuzzyScoreEquivalence, AgreesWithTheUnshortenedSteps) {
    // A fixed seed makes every failing pair reproducible.
    std::mt19937 random(2024);
    ScoringBuffer buffer = FuzzyMatcher::makeBuffer();
    int matched = 0;
    std::set<MatchKind> kinds;
    // 0.3 is listed twice, so it is drawn twice as often as each other threshold.
    const double thresholds[] = {0.3, 0.3, 0.05, 0.15, 0.5};
    for (int round = 0; round < 12000; ++round) {
        // Query lengths aim at 2 to 11 bytes, with three rounds in four allowing a mismatch.
        const std::string queryText = randomText(random, 2 + random() % 10);
        const bool allowMismatch = random() % 4 != 0;
        FuzzyMatcher matcher{testing::switcherConfig(allowMismatch, queryText.size())};
        // Low thresholds let long candidates through, so the length ceilings are exercised.
        matcher.config.minScore = thresholds[random() % 5];
        const FuzzyQuery query = matcher.prepare(queryText);
        // The query with one typo (a changed byte or two bytes exchanged), half of the time.
        std::string inner = queryText;
        if (random() % 2) {
            // at is below the size because the query is never empty. A swap chosen at the last
            // byte falls back to replacing that byte.
            const std::size_t at = random() % inner.size();
            if (random() % 2 && at + 1 < inner.size())
                std::swap(inner[at], inner[at + 1]);
            else
                inner[at] = "xsa -"[random() % 5];
        }
        std::string candidate;
        // The five rounds cycle through five candidate shapes: the query itself, the query with
        // short padding on both sides, unrelated text, the query before 180 to 499 bytes, and the
        // query after 100 to 399 bytes.
        switch (round % 5) {
        case 0:
            candidate = inner;
            break;
        case 1:
            candidate =
                randomText(random, random() % 12) + inner + randomText(random, random() % 40);
            break;
        case 2:
            candidate = randomText(random, 1 + random() % 30);
            break;
        case 3:
            candidate = inner + randomText(random, 180 + random() % 320);
            break;
        default:
            candidate = randomText(random, 100 + random() % 300) + inner +
                        randomText(random, random() % 20);
            break;
        }
        // Both sides score the same prepared query; the real scorer reuses one buffer across all
        // rounds.
        const auto want = referenceScore(candidate, query);
        const auto got = FuzzyMatcher::score(candidate, query, buffer);
        ASSERT_EQ(got.has_value(), want.has_value())
            << "'" << queryText << "' vs '" << candidate << "'";
        if (!got) continue;
        ++matched;
        kinds.insert(got->kind);
        // ASSERT_DOUBLE_EQ tolerates up to four units in the last place, unlike the exact
        // comparisons in the tests below.
        ASSERT_DOUBLE_EQ(got->score, want->score)
            << "'" << queryText << "' vs '" << candidate << "'";
        ASSERT_EQ(got->kind, want->kind) << "'" << queryText << "' vs '" << candidate << "'";
    }
    // These counts guard against a random mix that rarely reaches the stages.
    EXPECT_GT(matched, 3000);
    EXPECT_EQ(kinds.size(), 4u) << "exact, prefix, substring and acronym all occur";
}

// One-byte queries skip ahead to the bytes that can match; they must land where reading
// character by character lands, over runs of two-byte leads, accented letters, a lead at the
// very end and stray bytes, for every query byte.
TEST(FuzzyScoreEquivalence, OneByteQueriesAgreeWithReadingCharacterByCharacter) {
    std::mt19937 random(99);
    // The pieces include lone leads, leads before ASCII, a stray continuation byte, a doubled 0xC3
    // and NUL, so the scanner's steps over malformed input are compared too.
    static const std::vector<std::string> pieces = {"a",
                                                    "s",
                                                    "S",
                                                    "e",
                                                    "E",
                                                    "x",
                                                    " ",
                                                    "-",
                                                    "_",
                                                    "1",
                                                    "`",
                                                    "\xC3\xA9",
                                                    "\xC3\x89",
                                                    "\xC3\x9F",
                                                    "\xC3\x97",
                                                    "\xC3\x80",
                                                    "\xC3",
                                                    "\xCE",
                                                    "\xD0",
                                                    "\xCE\xA3",
                                                    "\xD0\x81",
                                                    "\xE2\x80\x94",
                                                    "\x80",
                                                    "\xC3s",
                                                    "\xCEs",
                                                    "\xC3\xC3s",
                                                    std::string(1, '\0')};
    // The query bytes cover ASCII, punctuation, NUL and raw non-ASCII bytes; each must prepare to
    // exactly one byte, as asserted below.
    const std::vector<std::string> queries = {
        "a", "s", "e", "x", "-", "1", "_", "`", "\x80", "\xA9", "\xC3", std::string(1, '\0')};
    ScoringBuffer buffer = FuzzyMatcher::makeBuffer();
    const FuzzyMatcher matcher{testing::switcherConfig(false, 1)};
    int matched = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Long enough now and then for the sixteen-byte steps and their tail.
        const std::size_t length = random() % 4 == 0 ? random() % 60 : random() % 8;
        while (text.size() < length)
            text += pieces[random() % pieces.size()];
        for (const std::string& typed : queries) {
            const FuzzyQuery query = matcher.prepare(typed);
            ASSERT_EQ(query.lowercased.size(), 1u) << typed;
            const auto want =
                referenceOneByteScore(asBytes(text), query.lowercased[0],
                                      query.config.editDistance(), query.config.minScore);
            const auto got = FuzzyMatcher::score(text, query, buffer);
            const std::string context = "'" + typed + "' vs '" + text + "'";
            ASSERT_EQ(got.has_value(), want.has_value()) << context;
            if (!got) continue;
            ++matched;
            // Scores must be identical here, not merely close.
            ASSERT_EQ(got->score, want->score) << context;
            ASSERT_EQ(got->kind, want->kind) << context;
        }
    }
    EXPECT_GT(matched, 5000);
    // A NUL query byte matches a NUL, never a lead that folds to nothing.
    const FuzzyQuery nul = matcher.prepare(std::string(1, '\0'));
    // The candidate holds no NUL byte, so it must not match.
    EXPECT_FALSE(FuzzyMatcher::score("x\xC3\x97y", nul, buffer).has_value());
}

// Texts of every kind the preparation must carry over unchanged: ASCII words and camel case,
// accents precomposed and combining, Greek, Cyrillic, typographic look-alikes, CJK, and bytes that
// are not well-formed UTF-8 (lone leads, a lead before ASCII, stray continuation bytes).
std::string randomMixedText(std::mt19937& random, std::size_t length, bool asciiOnly) {
    static const std::vector<std::string> ascii = {
        "a", "b", "e", "s", "t",  "S",   "T",    "M",    "x",     " ",      " ",   "-",     "_",
        "1", "9", ".", "`", "ab", "sat", "Term", "mail", "Inbox", "fooBar", "v2x", "README"};
    static const std::vector<std::string> wide = {
        "\xC3\xA9",     "\xC3\x89", "\xC3\x9F", "\xC3\x97",     "e\xCC\x81",
        "\xCE\xA3",     "\xCF\x83", "\xD0\x81", "\xD1\x91",     "\xE2\x80\x94",
        "\xE2\x80\x99", "\xC2\xA0", "\xCA\xBC", "\xE4\xBC\x9A", "\xC3",
        "\xCE",         "\xE2\x80", "\x80",     "\xC3s",        "\xE2\xC3\xA9"};
    std::string text;
    while (text.size() < length) {
        // Unless asciiOnly is set, about one piece in three comes from the wide list.
        if (asciiOnly || random() % 3 != 0)
            text += ascii[random() % ascii.size()];
        else
            text += wide[random() % wide.size()];
    }
    return text;
}

TEST(FuzzyScoreEquivalence, PreparedCandidatesScoreAsTheTextsThemselves) {
    std::mt19937 random(7);
    ScoringBuffer unprepared = FuzzyMatcher::makeBuffer();
    ScoringBuffer prepared = FuzzyMatcher::makeBuffer();
    int matched = 0;
    for (int round = 0; round < 400; ++round) {
        // Even rounds use ASCII-only texts; odd rounds use mixed ones.
        const bool asciiOnly = round % 2 == 0;
        CandidateList list;
        std::vector<std::string> texts;
        for (int i = 0; i < 40; ++i) {
            texts.push_back(randomMixedText(random, random() % 70, asciiOnly));
            // add returns indices in order from 0, so list[i] pairs with texts[i].
            ASSERT_EQ(list.add(texts.back()), static_cast<std::uint32_t>(i));
        }
        ASSERT_EQ(list.size(), texts.size());
        for (int q = 0; q < 6; ++q) {
            // Queries of 0 to 11 bytes, some cut from a candidate (with a typo half of the time)
            // so that every stage gets to score.
            std::string queryText = randomMixedText(random, random() % 12, asciiOnly);
            // For even q, the query becomes up to 8 bytes cut from one of the first six texts
            // (substr stops at the text's end). Half the time one byte is then changed to 's'.
            if (q % 2 == 0 && !texts[q].empty()) {
                const std::size_t from = random() % texts[q].size();
                queryText = texts[q].substr(from, 1 + random() % 8);
                if (random() % 2 && queryText.size() > 1)
                    queryText[random() % queryText.size()] = 's';
            }
            const bool allowMismatch = random() % 2 == 0;
            const FuzzyQuery query =
                FuzzyMatcher{testing::switcherConfig(allowMismatch, queryText.size())}.prepare(
                    queryText);
            std::vector<std::uint8_t> passes(list.size());
            // The trigram gate is applied to a copy, so passes keeps the outcome of the first
            // gates alone.
            list.markPassingGates(query, passes);
            std::vector<std::uint8_t> passesTrigrams = passes;
            list.markPassingTrigramGate(query, passesTrigrams);
            // The distances computed side by side for the candidates that pass, as a ranking
            // does; the scorer must end where it ends when it computes them itself.
            std::vector<std::int8_t> distances(list.size(), substringDistanceUnknown);
            list.markSubstringDistances(query, passesTrigrams, distances,
                                        prepared.editDistanceState);
            for (std::size_t i = 0; i < texts.size(); ++i) {
                // The plain text, scored with its own buffer, is the reference. The prepared
                // candidate must agree on whether it matches.
                const auto want = FuzzyMatcher::score(texts[i], query, unprepared);
                const auto got = FuzzyMatcher::score(list[i], query, prepared);
                const std::string context = "'" + queryText + "' vs '" + texts[i] + "'";
                ASSERT_EQ(got.has_value(), want.has_value()) << context;
                // A candidate that failed the trigram gate must have no reference match. The rest
                // are scored with the batch-computed distance and must agree in full.
                const auto withDistance =
                    passesTrigrams[i] == 0
                        ? std::nullopt
                        : FuzzyMatcher::score(
                              list[i], query, prepared,
                              {.passesTrigramGate = true, .substringDistance = distances[i]});
                ASSERT_EQ(withDistance.has_value(), want.has_value()) << context;
                if (withDistance) {
                    ASSERT_EQ(withDistance->score, want->score) << context;
                    ASSERT_EQ(withDistance->kind, want->kind) << context;
                }
                // Each distance the batch recorded must equal a fresh substringEditDistance, with
                // over-budget standing for no result.
                if (distances[i] != substringDistanceUnknown) {
                    EditDistanceState alone;
                    const auto d = substringEditDistance(query.lowercased, list[i].normalized,
                                                         query.effectiveMaxEditDistance, alone);
                    ASSERT_EQ(distances[i], d ? *d : substringDistanceOverBudget) << context;
                }
                // The batch gates only ever turn away what the scorer would turn away.
                if (!want) continue;
                ASSERT_EQ(passes[i], 1) << context;
                ++matched;
                ASSERT_EQ(got->score, want->score) << context;
                ASSERT_EQ(got->kind, want->kind) << context;
            }
        }
    }
    EXPECT_GT(matched, 1000);
}

TEST(FuzzyScoreEquivalence, PreparationKeepsTheTextAndItsNormalizedForm) {
    // The texts include an empty one, Greek capitals, a combining accent and a lone lead byte.
    const std::string texts[] = {"",
                                 "Safari",
                                 "\xC3\x89"
                                 "cole \xE2\x80\x94 Stra\xC3\x9F"
                                 "e",
                                 "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91",
                                 "a\xCC\x81-b",
                                 "\xC3"};
    CandidateList list;
    for (const std::string& text : texts)
        list.add(text);
    // Each stored field must equal what the scorer would compute from the raw text itself.
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const PreparedCandidate c = list[i];
        const auto raw = asBytes(texts[i]);
        EXPECT_TRUE(std::equal(c.raw.begin(), c.raw.end(), raw.begin(), raw.end())) << i;
        std::vector<std::uint8_t> normalized(raw.size());
        const CharBitmaskCheck classes = computeCharBitmaskWithASCIICheck(raw);
        normalized.resize(lowercaseUTF8(raw, normalized, classes.isASCII));
        EXPECT_EQ(std::vector<std::uint8_t>(c.normalized.begin(), c.normalized.end()), normalized)
            << i;
        EXPECT_EQ(c.traits.charMask, classes.mask) << i;
        EXPECT_EQ(c.traits.isASCII, classes.isASCII) << i;
        EXPECT_EQ(c.traits.boundaryMask, computeBoundaryMaskCompressed(raw, classes.isASCII)) << i;
    }
}

} // namespace
} // namespace trevlin
