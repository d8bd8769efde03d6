// Ranking of switcher items for typed text: filtering, order, ties and the mismatch rule.
#include "trevlin/SearchRanker.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trevlin {
namespace {

using Items = std::vector<SwitcherItem>;

// The pid is derived from windowID so each item's fields differ; number is left unset.
SwitcherItem window(std::uint32_t windowID, std::string appID, std::string appName,
                    std::string title, std::int64_t lastUsed) {
    return SwitcherItem({.windowID = windowID,
                         .pid = static_cast<std::int32_t>(100 + windowID),
                         .appID = std::move(appID),
                         .appName = std::move(appName),
                         .title = std::move(title),
                         .lastUsed = lastUsed,
                         .number = std::nullopt});
}

// Most recent first: A, B, C, D.
const SwitcherItem A = window(1, "com.apple.Safari", "Safari", "GitHub", 40);
const SwitcherItem B = window(2, "com.apple.Terminal", "Terminal", "zsh", 30);
const SwitcherItem C = window(3, "com.apple.Safari", "Safari", "Apple", 20);
const SwitcherItem D = window(4, "com.apple.mail", "Mail", "Inbox", 10);

// Items are matched by id(), and any other item shows as "?", so an unexpected item is visible in
// a failure message.
std::string names(const std::vector<SwitcherItem>& items) {
    std::string out;
    for (const auto& item : items) {
        out += item.id() == A.id()   ? "A"
               : item.id() == B.id() ? "B"
               : item.id() == C.id() ? "C"
               : item.id() == D.id() ? "D"
                                     : "?";
    }
    return out;
}

// One expected outcome; cases with an empty scores vector check only the order of letters.
struct RankCase {
    const char* query;
    bool allowMismatch;
    const char* expected;            // item letters, best first
    std::vector<double> scores = {}; // to four decimals, when checked
};

TEST(SearchRanker, RanksTheExampleItems) {
    // Blank queries keep all four items in recency order; "saf" gives A and C the same score, so
    // the later stamp puts A first; "inbx" and "mial" match only when a mismatch is allowed, and
    // "mzl" matches nothing even then.
    const std::vector<RankCase> cases = {
        {"", true, "ABCD"},
        {" \t  ", true, "ABCD"},
        {"saf", true, "AC", {0.9991, 0.9991}},
        {"  saf\t", true, "AC", {0.9991, 0.9991}},
        {"t", true, "BA", {0.9979, 0.985}},
        {"inbx", true, "D", {0.9637}},
        {"inbx", false, ""},
        {"mial", true, "DB", {0.95, 0.913}},
        {"mial", false, ""},
        {"mzl", true, ""},
        {"mal", true, "DB", {0.959, 0.6763}},
        {"xyz", true, ""},
    };
    const std::vector<SwitcherItem> items = {A, B, C, D};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("query \"") + c.query + "\" mismatch " +
                     (c.allowMismatch ? "on" : "off"));
        EXPECT_EQ(names(SearchRanker::rank(items, c.query, c.allowMismatch)), c.expected);
        if (c.scores.empty()) continue;
        const auto ranked = SearchRanker::ranking(items, c.query, c.allowMismatch);
        ASSERT_EQ(ranked.size(), c.scores.size());
        for (std::size_t i = 0; i < ranked.size(); ++i) {
            // The tolerance 5e-5 is half a unit in the fourth decimal, which matches the
            // four-decimal precision of the expected scores.
            EXPECT_NEAR(ranked[i].score, c.scores[i], 5e-5) << "rank " << i;
        }
    }
}

TEST(SearchRanker, BlankQuerySortsByRecencyWhateverTheInputOrder) {
    // The input order D, B, A, C is shuffled, so only the stamps can produce ABCD.
    EXPECT_EQ(names(SearchRanker::rank(Items{D, B, A, C}, "", false)), "ABCD");
    // This query of non-ASCII bytes is expected to rank exactly as the empty query does.
    EXPECT_EQ(names(SearchRanker::rank(Items{D, B, A, C}, "\xE3\x80\x80\xC2\xA0", false)), "ABCD");
    // An empty list gives an empty result for both a blank and a non-blank query.
    EXPECT_TRUE(SearchRanker::rank(Items{}, "saf", true).empty());
    EXPECT_TRUE(SearchRanker::rank(Items{}, "", true).empty());
}

TEST(SearchRanker, EqualScoresKeepRecencyThenInputOrder) {
    // Same score for all four ("safari" is a prefix of each app name); the stamps decide, and
    // the two items sharing stamp 5 keep their input order.
    const SwitcherItem older = window(10, "s", "Safari", "x", 1);
    const SwitcherItem sameFirst = window(11, "s", "Safari", "x", 5);
    const SwitcherItem sameSecond = window(12, "s", "Safari", "x", 5);
    const SwitcherItem newest = window(13, "s", "Safari", "x", 9);
    // The input order is older, sameFirst, newest, sameSecond, so getting sameFirst before
    // sameSecond shows a stable order within equal stamps.
    const auto ranked =
        SearchRanker::rank(Items{older, sameFirst, newest, sameSecond}, "safari", true);
    ASSERT_EQ(ranked.size(), 4u);
    EXPECT_EQ(ranked[0].id(), newest.id());
    EXPECT_EQ(ranked[1].id(), sameFirst.id());
    EXPECT_EQ(ranked[2].id(), sameSecond.id());
    EXPECT_EQ(ranked[3].id(), older.id());
}

TEST(SearchRanker, QuerySpansAppNameAndTitle) {
    // Neither name alone contains "mail inbox"; the joined "Mail Inbox" does.
    const auto ranked = SearchRanker::rank(Items{A, B, C, D}, "mail inbox", false);
    ASSERT_EQ(ranked.size(), 1u);
    EXPECT_EQ(ranked[0].id(), D.id());
}

TEST(SearchRanker, ItemsWithEmptyNamesAreStillScored) {
    const SwitcherItem untitled = window(20, "com.example", "Notes", "", 3);
    const SwitcherItem nameless = window(21, "", "", "Notes", 2);
    // The item with only an app name and the item with only a title are both kept; the expected
    // order puts the one with the later stamp first.
    const auto ranked = SearchRanker::rank(Items{untitled, nameless}, "notes", true);
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked[0].id(), untitled.id());
    EXPECT_EQ(ranked[1].id(), nameless.id());
}

TEST(SearchRanker, MismatchNeedsFourUserPerceivedCharacters) {
    // Each query here needs its one-mismatch allowance to match, and whether it gets it depends
    // on characters, not bytes.
    const SwitcherItem cafes = window(30, "c", "Caf\xC3\xA9s", "", 1);
    const SwitcherItem strasse = window(31, "s",
                                        "Stra\xC3\x9F"
                                        "e",
                                        "", 1);
    struct Case {
        const char* name;
        SwitcherItem item;
        std::string query;
        bool matches;
    };
    // The last case is four bytes but three characters, so it falls below the four-character
    // threshold and is not given the allowance.
    const Case cases[] = {
        {"four ASCII letters", cafes, "cfae", true},
        {"four characters, one precomposed", cafes, "cfa\xC3\xA9", true},
        {"four characters, one with a combining accent", cafes, "cfae\xCC\x81", true},
        {"four characters around a sharp s", strasse, "ra\xC3\x9Fx", true},
        {"three characters in four bytes", strasse, "a\xC3\x9Fx", false},
    };
    for (const auto& c : cases) {
        // With mismatch on, each case matches or not as listed; with mismatch off every query here
        // matches nothing, which shows each one depends on its allowance.
        EXPECT_EQ(SearchRanker::rank(Items{c.item}, c.query, true).size(), c.matches ? 1u : 0u)
            << c.name;
        EXPECT_TRUE(SearchRanker::rank(Items{c.item}, c.query, false).empty()) << c.name;
    }
}

} // namespace
} // namespace trevlin
