// Scores of whole candidates: the gates, the four stages and how they combine, and the buffer's
// growth and shrink rules.
#include "fuzzy/FuzzyMatcher.h"
#include "fuzzy/FuzzyTestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace trevlin {
namespace {

using testing::switcherMatcher;

// One row of a scoring table: the query, the candidate, whether switcherConfig may grant a
// one-edit budget, and the expected score and kind. `why` is only echoed in failure traces.
struct ScoreCase {
    const char* query;
    std::string candidate;
    bool allowMismatch;
    std::optional<double> score; // none: no match
    MatchKind kind = MatchKind::exact;
    const char* why = "";
};

// Builds a fresh matcher, query and buffer for every row, so no buffer growth or shrink counter
// carries from one row to the next. The edit budget comes from the query's byte count, so a
// three-byte query gets none even with allowMismatch set.
std::optional<ScoredMatch> scoreOnce(const ScoreCase& c) {
    const FuzzyMatcher matcher = switcherMatcher(c.allowMismatch, c.query);
    const FuzzyQuery query = matcher.prepare(c.query);
    ScoringBuffer buffer = FuzzyMatcher::makeBuffer();
    return FuzzyMatcher::score(c.candidate, query, buffer);
}

void expectCase(const ScoreCase& c) {
    // Every failure inside expectCase carries this line, naming the query, the candidate, the
    // mismatch flag and the reason.
    SCOPED_TRACE(std::string(c.query) + " vs " + c.candidate +
                 (c.allowMismatch ? " (mismatch)" : "") + " " + c.why);
    const auto result = scoreOnce(c);
    if (!c.score) {
        // gtest streams the message only when the expectation fails, which is exactly when a
        // result exists, so the dereference is only reached with a value.
        EXPECT_FALSE(result.has_value())
            << "scored " << result->score << " " << matchKindName(result->kind);
        return;
    }
    // An ASSERT in this void helper returns from expectCase alone; the caller's loop goes on with
    // the next row.
    ASSERT_TRUE(result.has_value());
    // A tolerance of 0.00005 is half a unit in the fourth decimal, so any score that rounds to the
    // four-decimal reference passes.
    EXPECT_NEAR(result->score, *c.score, 0.00005);
    // Comparing the kinds by name makes a failure print readable names.
    EXPECT_EQ(matchKindName(result->kind), matchKindName(c.kind));
}

// Rows that expect no match write `{}` for the kind, and expectCase returns before the kind is
// compared. Pairs such as "mial" with and without mismatch show the budget alone deciding between
// a score and a rejection.
TEST(FuzzyScore, ReferenceTable) {
    const ScoreCase cases[] = {
        {"saf", "Safari", true, 0.9991, MatchKind::prefix},
        {"safri", "Safari", true, 0.9703, MatchKind::prefix, "one insertion, optimal alignment"},
        {"safri", "Safari", false, std::nullopt, {}, "trigram gate: 1 shared window of 3"},
        {"mial", "Mail", true, 0.95, MatchKind::prefix, "one transposition, equal lengths"},
        {"mial", "Mail", false, std::nullopt},
        {"fidner", "Finder", true, std::nullopt, {}, "trigram gate"},
        {"term", "Terminal", true, 0.9988, MatchKind::prefix},
        {"term", "iTerm2", true, 0.994, MatchKind::substring, "beats the fuzzy prefix"},
        {"code", "Xcode", true, 0.997, MatchKind::substring},
        {"gc", "Google Chrome", true, 0.8005, MatchKind::substring,
         "through the subsequence stage"},
        {"vsc", "Visual Studio Code", true, 0.95, MatchKind::acronym},
        {"s", "Safari", true, 0.9985, MatchKind::prefix},
        {"s", "Messages", true, 0.979, MatchKind::substring, "no word start, first match at 2"},
        {"s", "mail_s", true, 0.997, MatchKind::substring},
        {"s", "S", true, 1.0, MatchKind::exact},
        {"notes", "Notes", true, 1.0, MatchKind::exact},
        {"xyz", "Safari", true, std::nullopt, {}, "character-class gate"},
    };
    for (const auto& c : cases)
        expectCase(c);
}

// The same matcher ranks items by their app name, title and both joined.
TEST(FuzzyScore, RankingExamples) {
    // "mzl" is three bytes, below switcherConfig's four-character floor for a mismatch, so its
    // budget is 0 however allowMismatch is set.
    const ScoreCase cases[] = {
        {"t", "Terminal", true, 0.9979, MatchKind::prefix},
        {"t", "GitHub", true, 0.985, MatchKind::substring},
        {"inbx", "Inbox", true, 0.9637, MatchKind::prefix, "distance 1"},
        {"inbx", "Inbox", false, std::nullopt},
        {"mial", "Terminal", true, 0.913, MatchKind::substring, "minal is one edit away"},
        {"mzl", "Mail", true, std::nullopt, {}, "three characters never tolerate a wrong letter"},
        {"mal", "Mail Inbox", true, 0.959, MatchKind::substring},
        {"mal", "Terminal zsh", true, 0.6763, MatchKind::substring},
        {"saf", "Safari GitHub", true, 0.997, MatchKind::prefix, "the joined name scores lower"},
    };
    for (const auto& c : cases)
        expectCase(c);
}

TEST(FuzzyScore, EdgeCases) {
    // One 'x', 233 'a' and a 'q' make 235 bytes, with the q at index 234. With lengthPenalty 0.003
    // its score is 0.298, under switcherConfig's 0.3 minScore, so no match is returned.
    const std::string longTail =
        "x" + std::string(233, 'a') + "q"; // 235 bytes, q not at a word start
    // An empty query matches everything at 1.0, while the one- and two-byte queries against an
    // empty candidate expect no match.
    const ScoreCase cases[] = {
        {"", "", true, 1.0, MatchKind::exact, "an empty query matches even an empty candidate"},
        {"", "Safari", true, 1.0, MatchKind::exact},
        {"\xCC\x81\xCD\x80", "anything", true, 1.0, MatchKind::exact,
         "combining marks only: n = 0"},
        {"q", longTail, true, std::nullopt, {}, "1 - 0.003 x 234 = 0.298 is below the threshold"},
        {"safz", "Safari", true, 0.8273, MatchKind::prefix,
         "one absent class within the tolerance"},
        {"safz", "Safari", false, std::nullopt, {}, "no tolerance: character-class gate"},
        {"s", "", true, std::nullopt},
        {"ab", "", true, std::nullopt},
        {"e", "\xC3\x89", true, 1.0, MatchKind::exact, "a lone accented capital"},
        {"e", "Caf\xC3\xA9", true, 0.988, MatchKind::substring, "accented letter compared folded"},
        {"cafe", "CAF\xC3\x89", true, 1.0, MatchKind::exact,
         "normalized candidate equals the query"},
        {"ecole",
         "\xC3\x89"
         "cole normale",
         true, 0.9976, MatchKind::prefix, "length in normalized bytes"},
        {"a", "\xD0\x90\xD0\x91 a", true, 0.997, MatchKind::substring,
         "Cyrillic letters never match ASCII"},
    };
    for (const auto& c : cases)
        expectCase(c);
}

// Scores stay within [minScore, 1] and a better candidate never loses to a worse one with the
// same shape: a sanity net over the stage arithmetic.
TEST(FuzzyScore, PrefixBeatsLaterOccurrenceAndScoresAreBounded) {
    // The three candidates share one buffer, so their scores must not depend on what earlier calls
    // left in it.
    const FuzzyMatcher matcher = switcherMatcher(true, "chrome");
    const FuzzyQuery query = matcher.prepare("chrome");
    ScoringBuffer buffer = FuzzyMatcher::makeBuffer();
    const auto atStart = FuzzyMatcher::score("Chrome Canary", query, buffer);
    const auto inside = FuzzyMatcher::score("Google Chrome", query, buffer);
    const auto typo = FuzzyMatcher::score("Chrone", query, buffer);
    // This ASSERT runs first so that the comparisons below never dereference an empty result.
    ASSERT_TRUE(atStart && inside && typo);
    EXPECT_GT(atStart->score, inside->score);
    EXPECT_GT(inside->score, typo->score);
    for (const auto& r : {atStart, inside, typo}) {
        // 0.3 is switcherConfig's minScore, so a returned match never falls below it, and 1.0 is
        // the exact-match ceiling.
        EXPECT_GE(r->score, 0.3);
        EXPECT_LE(r->score, 1.0);
    }
}

// A candidate of more than 512 bytes is aligned greedily, and the bonus still counts: a fuzzy
// prefix takes min((1 - 0.8667) x 0.8, bonus) = 0.1067 more than without the bonus knobs.
TEST(FuzzyScore, LongCandidateStillGetsAlignmentBonus) {
    // 12 + 520 + 6 = 538 bytes, above the 512-byte limit named above, so this candidate takes the
    // greedy alignment.
    const std::string candidate = "alpnha beta " + std::string(520, '.') + " omega";
    FuzzyMatcher withBonus = switcherMatcher(true, "alpha");
    withBonus.config.minScore = -10; // the length penalty alone sinks a title this long
    // A copy of the configured matcher with only the bonus and gap knobs zeroed, so the two scores
    // differ by the bonus alone.
    FuzzyMatcher without = withBonus;
    // std::get throws std::bad_variant_access if the algorithm holds another alternative;
    // switcherConfig always stores an EditDistanceConfig.
    auto& ed = std::get<EditDistanceConfig>(without.config.algorithm);
    ed.wordBoundaryBonus = 0;
    ed.consecutiveBonus = 0;
    ed.firstMatchBonus = 0;
    ed.gapPenalty = GapPenalty::none();
    ScoringBuffer buffer = FuzzyMatcher::makeBuffer();
    const auto a = FuzzyMatcher::score(candidate, withBonus.prepare("alpha"), buffer);
    const auto b = FuzzyMatcher::score(candidate, without.prepare("alpha"), buffer);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->kind, MatchKind::prefix);
    // 0.8 × (0.2 / 1.5) = 0.10667, the 0.1067 from the comment above, checked to 1e-9.
    EXPECT_NEAR(a->score - b->score, 0.8 * (1 - (1 - 0.2 / 1.5)), 1e-9);
}

TEST(FuzzyScore, BufferGrowsToExactSizes) {
    const FuzzyMatcher matcher = switcherMatcher(true, "visual studio");
    // The matcher's edit budget comes from the 13-byte "visual studio", while this 32-byte
    // prepared query sets the row and position sizes checked below.
    const FuzzyQuery query = matcher.prepare("visual studio code and some more"); // 32 bytes
    // Starts at 8 query bytes and 16 candidate bytes, both far below what this call needs, so
    // every array must grow.
    ScoringBuffer buffer(8, 16);
    // 38 + 100 = 138 bytes.
    const std::string candidate = "Visual Studio Code and some more text " + std::string(100, 'z');
    FuzzyMatcher::score(candidate, query, buffer);
    EXPECT_EQ(buffer.candidateStorage.bytes.size(), candidate.size());
    // The edit-distance rows hold one more cell than the query's 32 bytes, and the match positions
    // hold one per query byte.
    EXPECT_EQ(buffer.editDistanceState.row.size(), 33u);
    EXPECT_EQ(buffer.editDistanceState.prevRow.size(), 33u);
    EXPECT_EQ(buffer.matchPositions.size(), 32u);
    EXPECT_EQ(buffer.highWaterCandidateLength, candidate.size());
    EXPECT_EQ(buffer.highWaterQueryLength, 32u);
}

TEST(FuzzyScore, BufferShrinksAfterAQuietPeriod) {
    const FuzzyMatcher matcher = switcherMatcher(true, "safari");
    const FuzzyQuery query = matcher.prepare("safari");
    // 64 query bytes and 4000 candidate bytes, as if a batch of long titles had just passed.
    ScoringBuffer buffer(64, 4000);
    buffer.editDistanceState.laneMasks.resize(100000); // a batch over very long titles
    ASSERT_EQ(buffer.candidateStorage.bytes.size(), 4000u);
    // The candidate is 35 bytes, so the high-water mark for this window stays at 35.
    for (int i = 0; i < 999; ++i)
        FuzzyMatcher::score("Safari - Apple Developer Docs 12345", query, buffer);
    EXPECT_EQ(buffer.candidateStorage.bytes.size(), 4000u) << "no check before the 1000th call";
    EXPECT_EQ(buffer.callsSinceLastCheck, 999);
    // The 1000th call runs the shrink check.
    FuzzyMatcher::score("Safari - Apple Developer Docs 12345", query, buffer);
    // A 35-byte high water is a small fraction of 4000, so the storage drops to 128 bytes, and the
    // traceback becomes 64 wide over that length.
    EXPECT_EQ(buffer.candidateStorage.bytes.size(), 128u);
    EXPECT_EQ(buffer.alignmentState.traceback.size(), 64u * 128u);
    EXPECT_EQ(buffer.alignmentState.tracebackWidth, 64u);
    // A capacity of 0 means the lane masks are released entirely, not just cleared.
    EXPECT_EQ(buffer.editDistanceState.laneMasks.capacity(), 0u);
    EXPECT_EQ(buffer.editDistanceState.row.size(), 65u) << "rows in steady use keep their size";
    // Both counters restart, so the next check looks at a fresh window of 1000 calls.
    EXPECT_EQ(buffer.callsSinceLastCheck, 0);
    EXPECT_EQ(buffer.highWaterCandidateLength, 0u);
}

TEST(FuzzyScore, BufferKeepsMemoryInSteadyUse) {
    const FuzzyMatcher matcher = switcherMatcher(true, "safari");
    const FuzzyQuery query = matcher.prepare("safari");
    ScoringBuffer buffer = FuzzyMatcher::makeBuffer();
    // 7 + 293 = 300 bytes. The 2500 calls pass the checks at the 1000th and 2000th call with a
    // 300-byte high water each time, so the storage keeps exactly the size it grew to.
    const std::string title = "Safari " + std::string(293, 'x');
    for (int i = 0; i < 2500; ++i)
        FuzzyMatcher::score(title, query, buffer);
    EXPECT_EQ(buffer.candidateStorage.bytes.size(), 300u);
}

TEST(FuzzyScore, ShrinkRules) {
    // The high-water marks are set by hand and shrinkIfNeeded is called directly, with no scoring
    // in between.
    ScoringBuffer buffer(100, 1000);
    buffer.highWaterCandidateLength = 300; // 4 x 300 > 1000: bytes stay
    buffer.highWaterQueryLength = 20;      // 4 x 20 + 4 < 101: rows shrink to 64 + 1
    buffer.shrinkIfNeeded();
    EXPECT_EQ(buffer.candidateStorage.bytes.size(), 1000u);
    EXPECT_EQ(buffer.editDistanceState.row.size(), 65u);
    // The match positions follow the rows down to 64.
    EXPECT_EQ(buffer.matchPositions.size(), 64u);
    // 4 x 300 x 20 = 24000 < 100000: the traceback becomes max(64, 40) x max(128, 600).
    EXPECT_EQ(buffer.alignmentState.traceback.size(), 64u * 600u);
    EXPECT_EQ(buffer.alignmentState.maxTracebackCandidateLen, 600u);
}

} // namespace
} // namespace trevlin
