// Placement of the query inside the candidate: contiguous occurrences, greedy placement, bonuses
// and the optimal alignment with its traceback and tie rules.
#include "fuzzy/Alignment.h"
#include "fuzzy/CharBitmask.h"
#include "fuzzy/FuzzyTestSupport.h"
#include "fuzzy/WordBoundary.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace trevlin {
namespace {

// The word-boundary mask is computed from the candidate itself and passed alongside its bytes.
std::uint64_t maskOf(std::string_view text) {
    return computeBoundaryMask(asBytes(text));
}

// The output is sized to the query as its capacity; the returned count, zero on failure, trims it
// to the placed positions or to nothing.
std::vector<std::size_t> greedy(std::string_view q, std::string_view c) {
    std::vector<std::size_t> positions(q.size());
    const std::size_t count = findMatchPositions(asBytes(q), asBytes(c), maskOf(c), positions);
    positions.resize(count);
    return positions;
}

// --- Plain references, written as the rules read. -------------------------------------------

std::ptrdiff_t referenceContiguous(std::string_view q, std::string_view c) {
    // A whole-word occurrence starts at a word boundary and is not followed by an ASCII letter or
    // digit; the first such wins, else the first occurrence of any kind. For "ab" in "xab ab",
    // index 1 is not a word start and index 4 is whole, giving 4.
    if (q.empty() || c.size() < q.size()) return -1;
    std::ptrdiff_t first = -1;
    for (std::size_t j = 0; j + q.size() <= c.size(); ++j) {
        if (c.compare(j, q.size(), q) != 0) continue;
        const bool whole = isWordBoundary(j, asBytes(c)) &&
                           (j + q.size() == c.size() || !isASCIILetterOrDigit(c[j + q.size()]));
        if (whole) return static_cast<std::ptrdiff_t>(j);
        if (first < 0) first = static_cast<std::ptrdiff_t>(j);
    }
    return first;
}

std::vector<std::size_t> referenceGreedy(std::string_view q, std::string_view c,
                                         std::uint64_t mask) {
    const auto cb = asBytes(c);
    std::vector<std::size_t> out;
    std::size_t pos = 0;
    for (const char b : q) {
        // Each byte is sought in a window of query length plus 5 bytes from the current position,
        // first at a word start, then anywhere. For "ax" in "a" + 20 dots + "x", the window for x
        // spans 1 to 8, so the search continues past it and finds 21.
        const std::size_t end = std::min(c.size(), pos + q.size() + 5);
        std::size_t chosen = std::string::npos;
        for (std::size_t p = pos; p < end && chosen == std::string::npos; ++p)
            if (c[p] == b && isBoundaryAt(p, cb, mask)) chosen = p;
        for (std::size_t p = pos; p < end && chosen == std::string::npos; ++p)
            if (c[p] == b) chosen = p;
        if (chosen == std::string::npos) {
            // The window already covered the rest of the candidate, so there is nothing further to
            // find; "mial" in "mail" fails this way at the a.
            if (end == c.size()) return {};
            chosen = c.find(b, end);
            if (chosen == std::string::npos) return {};
        }
        out.push_back(chosen);
        // The next byte is sought strictly after this one, so positions always increase.
        pos = chosen + 1;
    }
    return out;
}

// The alignment program with both full n x m tables.
AlignmentResult referenceOptimal(std::string_view q, std::string_view c, std::uint64_t mask,
                                 const EditDistanceConfig& config,
                                 std::vector<std::size_t>& positions) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::size_t n = q.size(), m = c.size();
    if (n < 1 || m < 1) return {};
    const auto cb = asBytes(c);
    // Both tables are stored by candidate position then query byte. M holds the best score with
    // query byte i placed at p; G holds the best with byte i placed before p and the bytes since
    // skipped. Code is 1 for a placement following the previous byte, 2 for a first byte or one
    // after a gap, 0 for unreachable.
    std::vector<double> M(n * m, -inf), G(n * m, -inf);
    std::vector<int> code(n * m, 0);
    // With no gap penalty, skipping costs nothing and both costs are zero.
    const double open =
        config.gapPenalty.kind == GapPenalty::Kind::none ? 0 : config.gapPenalty.open;
    const double extend =
        config.gapPenalty.kind == GapPenalty::Kind::none ? 0 : config.gapPenalty.extend;
    double best = -inf;
    std::size_t bestP = 0;
    bool bestM = true;
    for (std::size_t p = 0; p < m; ++p) {
        // The word-start bonus is earned by whichever query byte lands on p.
        const double h = isBoundaryAt(p, cb, mask) ? config.wordBoundaryBonus : 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = p * n + i;
            if (p > 0) {
                const double o = M[(p - 1) * n + i] - open;
                const double g = G[(p - 1) * n + i];
                // Opening a gap costs open once and each further skipped byte costs extend. For
                // positions 0 and 7 of "google chrome", six skipped bytes cost 0.03 + 5 × 0.005 =
                // 0.055; a tie keeps the older gap.
                G[at] = (std::isfinite(g) && o <= g - extend) ? g - extend : o;
            }
            if (c[p] != q[i]) continue;
            // A first byte may start anywhere at no cost beyond what its position earns.
            if (i == 0) {
                M[at] = h;
                code[at] = 2;
            } else if (p > 0) {
                const double consecutive = h + M[(p - 1) * n + i - 1] + config.consecutiveBonus;
                const double gp = G[(p - 1) * n + i - 1];
                const double gapped = h + gp;
                // Only a strictly better gapped score wins, so ties go to the consecutive run.
                if (std::isfinite(gp) && consecutive < gapped) {
                    M[at] = gapped;
                    code[at] = 2;
                } else {
                    M[at] = consecutive;
                    code[at] = std::isfinite(consecutive) ? 1 : 0;
                }
            }
        }
        // The strict comparison keeps the earliest position among equal best scores, and M before
        // G at the same position.
        if (M[p * n + n - 1] > best) best = M[p * n + n - 1], bestP = p, bestM = true;
        if (G[p * n + n - 1] > best) best = G[p * n + n - 1], bestP = p, bestM = false;
    }
    if (!std::isfinite(best)) return {};
    // A cell counts as a placement only when it is reachable and was reached by a rule.
    auto placed = [&](std::size_t p, std::size_t i) {
        return std::isfinite(M[p * n + i]) && code[p * n + i] != 0;
    };
    std::ptrdiff_t p = static_cast<std::ptrdiff_t>(bestP);
    // A best score from G means the last byte sits earlier, so the walk moves back to the nearest
    // position where it was placed.
    if (!bestM)
        while (p >= 0 && !placed(static_cast<std::size_t>(p), n - 1))
            --p;
    if (p < 0) return {};
    positions.assign(n, 0);
    positions[n - 1] = static_cast<std::size_t>(p);
    // A run step moves back one position; otherwise the walk takes the nearest earlier position
    // where the previous query byte was placed.
    for (std::size_t i = n - 1; i >= 1; --i) {
        if (code[static_cast<std::size_t>(p) * n + i] == 1) {
            --p;
        } else {
            std::ptrdiff_t k = p - 1;
            while (k >= 0 && !placed(static_cast<std::size_t>(k), i - 1))
                --k;
            if (k < 0) return {};
            p = k;
        }
        positions[i - 1] = static_cast<std::size_t>(p);
    }
    double term = 0;
    // The bonus shrinks linearly with the first position: with 0.15 over 10, position 0 gives
    // 0.15, position 4 gives 0.09 and position 10 or later nothing.
    if (config.firstMatchBonus > 0 &&
        positions[0] < static_cast<std::size_t>(config.firstMatchBonusRange))
        term = config.firstMatchBonus *
               (1 - static_cast<double>(positions[0]) / config.firstMatchBonusRange);
    return {n, best + term};
}

// --- Tests. ------------------------------------------------------------------------------------

TEST(ContiguousSubstring, PrefersWholeWords) {
    struct Case {
        const char* query;
        const char* candidate;
        std::ptrdiff_t expected;
    };
    // Without a whole-word occurrence the first is returned, as in "abab", where the leading "ab"
    // is followed by a letter. An empty query or one longer than the candidate gives -1.
    const Case cases[] = {
        {"term", "iterm2", 1}, // not a whole word: the first occurrence
        {"ab", "xab ab", 4},   // a later whole word wins
        {"ab", "xabyab", 1},   {"ab", "abab", 0}, {"ab", "ab-ab", 0},  {"ab", "x_ab", 2},
        {"zz", "abc", -1},     {"", "abc", -1},   {"abcd", "abc", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findContiguousSubstring(asBytes(c.query), asBytes(c.candidate)), c.expected)
            << c.query << " in " << c.candidate;
}

TEST(ContiguousSubstring, LongQueriesAgreeWithComparison) {
    // A fixed seed makes every round reproducible.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> letter(0, 3);
    const char alphabet[] = {'a', 'b', ' ', '1'};
    std::vector<int> scratch(200);
    for (int round = 0; round < 2000; ++round) {
        std::string q(32 + static_cast<std::size_t>(round % 20), 'a');
        std::string c(120, 'a');
        // One byte in eight comes from the small alphabet and the rest are 'a', so long runs give
        // many overlapping near-occurrences.
        for (char& ch : q)
            ch = random() % 8 ? 'a' : alphabet[letter(random)];
        for (char& ch : c)
            ch = random() % 8 ? 'a' : alphabet[letter(random)];
        // Every third round plants the query so a match exists; replacing as many bytes as it
        // inserts keeps the candidate at 120 bytes.
        if (round % 3 == 0) c.replace(static_cast<std::size_t>(round % 60), q.size(), q);
        // Both the form with a scratch buffer and the form without must match the reference.
        ASSERT_EQ(findContiguousSubstring(asBytes(q), asBytes(c), scratch),
                  referenceContiguous(q, c))
            << q << " / " << c;
        ASSERT_EQ(findContiguousSubstring(asBytes(q), asBytes(c)), referenceContiguous(q, c));
    }
}

TEST(MatchPositions, Greedy) {
    // c is sought from 1 to 8 in "google chrome", and 7 is a word start inside that window.
    EXPECT_EQ(greedy("gc", "google chrome"), (std::vector<std::size_t>{0, 7}));
    EXPECT_EQ(greedy("vsc", "visual studio code"), (std::vector<std::size_t>{0, 7, 14}));
    EXPECT_EQ(greedy("mial", "mail"), std::vector<std::size_t>{}) << "the window reached the end";
    EXPECT_EQ(greedy("ax", "a" + std::string(20, '.') + "x"), (std::vector<std::size_t>{0, 21}))
        << "beyond the window";
    EXPECT_EQ(greedy("ay", "a" + std::string(20, '.') + "x"), std::vector<std::size_t>{});
    // The a lands at 1, the only one; for b the window from 2 holds b at 2 and at 4, and 4 follows
    // a space.
    EXPECT_EQ(greedy("ab", "xab b"), (std::vector<std::size_t>{1, 4}))
        << "a word start in the window wins";
    EXPECT_EQ(greedy("", "abc"), std::vector<std::size_t>{});
}

// Long queries remember fruitless word-start searches; the placement must not change.
TEST(MatchPositions, LongQueriesAgreeWithReference) {
    std::mt19937 random(11);
    const char alphabet[] = {'a', 'b', 'c', ' ', 'B'};
    std::uniform_int_distribution<int> letter(0, 4);
    for (int round = 0; round < 1000; ++round) {
        std::string q(60 + static_cast<std::size_t>(round % 30), 'a');
        std::string c(400, 'a');
        // The query uses only lower-case letters while the candidate adds spaces and capitals, so
        // word starts vary and some bytes are never found.
        for (char& ch : q)
            ch = "abc"[random() % 3];
        for (char& ch : c)
            ch = alphabet[letter(random)];
        std::vector<std::size_t> positions(q.size());
        const std::size_t count = findMatchPositions(asBytes(q), asBytes(c), maskOf(c), positions);
        positions.resize(count);
        ASSERT_EQ(positions, referenceGreedy(q, c, maskOf(c))) << q << " / " << c;
    }
}

TEST(Bonuses, GapKinds) {
    EditDistanceConfig
        config; // 0.1 per word start, 0.05 per run, affine 0.03 + 0.005, first 0.15/10
    const std::string c = "google chrome";
    const std::vector<std::size_t> gc{0, 7};
    // Word starts at 0 and 7 give 0.2, the gap of six bytes costs 0.055, and position 0 earns the
    // full first-match bonus of 0.15.
    EXPECT_NEAR(calculateBonuses(gc, asBytes(c), maskOf(c), config), 0.2 - 0.055 + 0.15, 1e-12);
    config.gapPenalty = GapPenalty::linear(0.01);
    // A linear gap charges the same 0.01 for each of the six skipped bytes, 0.06 in all.
    EXPECT_NEAR(calculateBonuses(gc, asBytes(c), maskOf(c), config), 0.2 - 0.06 + 0.15, 1e-12);
    config.gapPenalty = GapPenalty::none();
    EXPECT_NEAR(calculateBonuses(gc, asBytes(c), maskOf(c), config), 0.35, 1e-12);
    const std::vector<std::size_t> late{11, 12};
    // Positions 11 and 12 form one run worth 0.05, neither is a word start, and 11 lies past the
    // first-match range of 10.
    EXPECT_NEAR(calculateBonuses(late, asBytes(c), maskOf(c), config), 0.05, 1e-12)
        << "no first-match bonus";
    EXPECT_EQ(calculateBonuses({}, asBytes(c), maskOf(c), config), 0.0);
}

TEST(OptimalAlignment, HandWorkedExample) {
    const EditDistanceConfig config;
    AlignmentState state;
    std::vector<std::size_t> positions(5);
    // The mask comes from the capitalised text while the alignment runs on its lower-case form, as
    // in the randomised test below.
    const auto r = optimalAlignment(asBytes("safri"), asBytes("safari"), maskOf("Safari"),
                                    positions, state, config);
    EXPECT_EQ(r.positionCount, 5u);
    EXPECT_NEAR(r.bonus, 0.37, 1e-12); // 0.1 start, three runs 0.15, one gap -0.03, first 0.15
    EXPECT_EQ(positions, (std::vector<std::size_t>{0, 1, 2, 4, 5}));
    EXPECT_EQ(state.tracebackWidth, 5u);
    // The traceback holds at least one entry for each query byte and candidate byte, 5 × 6.
    EXPECT_GE(state.traceback.size(), 30u);
}

TEST(OptimalAlignment, PrefersWordStartsAndRuns) {
    const EditDistanceConfig config;
    AlignmentState state;
    std::vector<std::size_t> positions(5);
    const std::string c = "some tools and toolbox";
    const auto r =
        optimalAlignment(asBytes("stool"), asBytes(c), maskOf(c), positions, state, config);
    ASSERT_EQ(r.positionCount, 5u);
    // The s at 0 is a word start with the full first-match bonus and "tool" at 5 starts a word
    // with three runs; the same run in "toolbox" would leave a gap of 14 bytes rather than 4.
    EXPECT_EQ(positions, (std::vector<std::size_t>{0, 5, 6, 7, 8}));
}

TEST(OptimalAlignment, FailsCleanly) {
    const EditDistanceConfig config;
    AlignmentState state;
    std::vector<std::size_t> positions(6);
    // A query longer than the candidate, one with no shared byte, and an empty query all give the
    // empty result.
    EXPECT_EQ(optimalAlignment(asBytes("abcdef"), asBytes("abc"), 0, positions, state, config),
              AlignmentResult{});
    EXPECT_EQ(optimalAlignment(asBytes("zzzzz"), asBytes("abcdefg"), 1, positions, state, config),
              AlignmentResult{});
    EXPECT_EQ(optimalAlignment(asBytes(""), asBytes("abc"), 1, positions, state, config),
              AlignmentResult{});
}

TEST(OptimalAlignment, LongCandidatesAreAlignedGreedily) {
    const EditDistanceConfig config;
    // This candidate is 617 bytes long, and the result must equal the greedy placement with its
    // bonuses, while no traceback table is built.
    const std::string c = "alpha beta gamma " + std::string(600, '.');
    AlignmentState state;
    std::vector<std::size_t> positions(5);
    const auto r =
        optimalAlignment(asBytes("abeta"), asBytes(c), maskOf(c), positions, state, config);
    const auto expected = greedy("abeta", c);
    ASSERT_EQ(r.positionCount, 5u);
    EXPECT_EQ(positions, expected);
    EXPECT_NEAR(r.bonus, calculateBonuses(expected, asBytes(c), maskOf(c), config), 1e-12);
    EXPECT_TRUE(state.traceback.empty()) << "no table for the greedy path";
}

// The program keeps two columns instead of two tables; positions and bonus must still be those of
// the full tables, under every gap kind.
TEST(OptimalAlignment, AgreesWithFullTables) {
    std::mt19937 random(5);
    const char alphabet[] = {'a', 'b', 'c', ' ', 'A', '_'};
    std::uniform_int_distribution<int> letter(0, 5);
    const GapPenalty gaps[] = {GapPenalty::affine(0.03, 0.005), GapPenalty::linear(0.02),
                               GapPenalty::none(), GapPenalty::affine(0.0, 0.01)};
    // The state is reused across rounds, so leftovers from a larger earlier round must not change
    // a later result.
    AlignmentState state;
    for (int round = 0; round < 3000; ++round) {
        EditDistanceConfig config;
        config.gapPenalty = gaps[round % 4];
        // Without the consecutive bonus, runs and gaps tie more often, which exercises the tie
        // rules.
        if (round % 5 == 0) config.consecutiveBonus = 0;
        std::string q(1 + static_cast<std::size_t>(random() % 9), 'a');
        // Lengths from 0 to 39 include the empty candidate.
        std::string c(static_cast<std::size_t>(random() % 40), 'a');
        for (char& ch : q)
            ch = "abc"[random() % 3];
        for (char& ch : c)
            ch = alphabet[letter(random)];
        std::vector<std::size_t> got(q.size()), want;
        std::vector<std::uint8_t> lowered(c.size());
        lowercaseUTF8(asBytes(c), lowered, true);
        const std::string candidate = testing::textOf(lowered);
        const std::uint64_t mask = maskOf(c);
        const auto r = optimalAlignment(asBytes(q), asBytes(candidate), mask, got, state, config);
        const auto ref = referenceOptimal(q, candidate, mask, config, want);
        ASSERT_EQ(r.positionCount, ref.positionCount) << q << " / " << c;
        // Positions and bonus are compared only when both found a placement.
        if (r.positionCount == 0) continue;
        ASSERT_EQ(got, want) << q << " / " << c;
        ASSERT_DOUBLE_EQ(r.bonus, ref.bonus) << q << " / " << c;
    }
}

} // namespace
} // namespace trevlin
