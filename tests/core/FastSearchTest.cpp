// Fast Search: arrangement with a remembered choice, typed-text keys and label bookkeeping.
#include "trevlin/FastSearch.h"

#include "trevlin/FastSearchLabels.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trevlin {
namespace {

using Items = std::vector<SwitcherItem>;

// Builds a test item whose pid is derived from its window ID (window 3 gets pid 103) and which has
// no number. lastUsed is the recency stamp: a larger value is more recent.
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

// A and C share this appID. lastUsed falls from A (40) through B (30) and C (20) to D (10), so
// recency order is A, B, C, D.
const std::string safari = "com.apple.Safari";
const SwitcherItem A = window(1, safari, "Safari", "GitHub", 40);
const SwitcherItem B = window(2, "com.apple.Terminal", "Terminal", "zsh", 30);
const SwitcherItem C = window(3, safari, "Safari", "Apple", 20);
const SwitcherItem D = window(4, "com.apple.mail", "Mail", "Inbox", 10);

// Maps each arranged item back to its fixture letter by id(), so a whole arrangement compares as a
// short string such as "CABD". Any other item shows as "?".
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

// One arrangement scenario. expected lists the result order in fixture letters,
// leadsWithRemembered says whether the first item came from the remembered choice, and matchCount
// is how many items matched the query.
struct ArrangeCase {
    const char* name;
    std::vector<SwitcherItem> items;
    const char* query;
    std::optional<FastSearchChoice> remembered;
    const char* expected;
    bool leadsWithRemembered;
    int matchCount;
};

TEST(FastSearchArrange, MatchesFirstThenTheRestWithTheRememberedChoiceLeading) {
    const std::vector<SwitcherItem> all = {A, B, C, D};
    // Worked example: "saf" matches only the two Safari windows, A and C, so matchCount is 2. A
    // choice naming window 3 moves C ahead of A, giving "CABD". For the missing window 99, the
    // title "GitHub" finds A, and with no title match the app's most recent window, again A,
    // leads. A choice for an app with no items, or with an empty appID, leaves plain recency
    // order.
    const ArrangeCase cases[] = {
        {"no choice", all, "saf", std::nullopt, "ACBD", false, 2},
        {"remembered window leads", all, "saf", FastSearchChoice{safari, 3, "Apple"}, "CABD", true,
         2},
        {"closed window found again by title", all, "saf", FastSearchChoice{safari, 99, "GitHub"},
         "ACBD", true, 2},
        {"no title left: the app's most recent window", all, "saf",
         FastSearchChoice{safari, 99, "Gone"}, "ACBD", true, 2},
        {"app without items", all, "saf", FastSearchChoice{"com.apple.Notes", 3, "Apple"}, "ACBD",
         false, 2},
        {"empty appID never resolves", all, "saf", FastSearchChoice{"", 3, "Apple"}, "ACBD", false,
         2},
        {"remembered item that does not match still leads", all, "saf",
         FastSearchChoice{"com.apple.mail", 4, "Inbox"}, "DACB", true, 2},
        {"nothing matches", all, "xyz", FastSearchChoice{"com.apple.Terminal", 2, "zsh"}, "BACD",
         true, 0},
        {"empty query counts every item", {D, C, B, A}, "", std::nullopt, "ABCD", false, 4},
        {"rest in recency order whatever the input order",
         {D, C, B, A},
         "term",
         std::nullopt,
         "BACD",
         false,
         1},
        {"no items", {}, "saf", FastSearchChoice{safari, 3, "Apple"}, "", false, 0},
    };
    // Further cases: a remembered item still leads even when it does not match the query, ahead of
    // the matches. An empty query matches everything in recency order. With no items, nothing
    // leads.
    for (const auto& c : cases) {
        const FastSearch::Results results =
            FastSearch::arrange(c.items, c.query, c.remembered, true);
        // Each expectation carries the case name, so a failure names its scenario.
        EXPECT_EQ(names(results.items), c.expected) << c.name;
        EXPECT_EQ(results.leadsWithRemembered, c.leadsWithRemembered) << c.name;
        EXPECT_EQ(results.matchCount, c.matchCount) << c.name;
    }
}

TEST(FastSearchArrange, KeepsEveryItemExactlyOnce) {
    // Two items with the same stamps and a remembered one in the middle of the rest.
    const SwitcherItem E = window(5, "x", "Xcode", "main.cpp", 10);
    // The query "mail" matches only D. The remembered choice names E, which shares D's stamp of 10
    // and is otherwise among the non-matching rest. E must lead, and no item may be dropped or
    // repeated.
    const auto results = FastSearch::arrange(Items{A, B, C, D, E}, "mail",
                                             FastSearchChoice{"x", 5, "main.cpp"}, true);
    ASSERT_EQ(results.items.size(), 5u);
    EXPECT_EQ(results.items.front(), E);
    for (const SwitcherItem& item : {A, B, C, D, E}) {
        // std::count relies on SwitcherItem equality, so each of the five items must appear
        // exactly once.
        EXPECT_EQ(std::count(results.items.begin(), results.items.end(), item), 1) << item.id();
    }
}

TEST(FastSearchKeys, TypedTextIsRememberedUnderItsLowercaseForm) {
    // The first key is built with typedTextKey. The second is written by hand, so lookup has to
    // fold the typed text to match a stored decomposed key.
    const FastSearch::Choices choices = {
        {FastSearch::typedTextKey("Saf"), FastSearchChoice{safari, 3, "Apple"}},
        // Stored decomposed ("e" + combining acute), looked up precomposed.
        {"cafe\xCC\x81", FastSearchChoice{"com.example.Cafe", std::nullopt, ""}},
    };
    // The key is the lowercased text: "Saf" becomes "saf".
    EXPECT_EQ(FastSearch::typedTextKey("Saf"), "saf");
    EXPECT_TRUE(FastSearch::rememberedChoice(choices, "saf"));
    EXPECT_TRUE(FastSearch::rememberedChoice(choices, "SAF"));
    // Lookup is an exact match on the folded key: a trailing space or a shorter prefix finds
    // nothing.
    EXPECT_FALSE(FastSearch::rememberedChoice(choices, "saf "));
    EXPECT_FALSE(FastSearch::rememberedChoice(choices, "sa"));
    // An uppercase precomposed spelling still finds the lowercase decomposed key, so the lookup
    // folds both case and composition.
    const auto cafe = FastSearch::rememberedChoice(choices, "CAF\xC3\x89");
    ASSERT_TRUE(cafe);
    EXPECT_EQ(cafe->appID, "com.example.Cafe");
}

using Labels = FastSearchLabels::Labels;

TEST(FastSearchLabels, AssigningMovesTheTextToTheAppAndReplacesItsOldLabel) {
    // Assigning "saf" to Safari replaces Safari's old label "s" and takes "saf" away from Finder,
    // whose entry disappears. The result keeps one text per app and one app per text.
    EXPECT_EQ(FastSearchLabels::assigning("saf", "Safari", {{"Safari", "s"}, {"Finder", "saf"}}),
              (Labels{{"Safari", "saf"}}));
    // With no existing labels, the result is just the new pair.
    EXPECT_EQ(FastSearchLabels::assigning("m", "Mail", {}), (Labels{{"Mail", "m"}}));
    // An unrelated label is kept, and the new pair is added after it.
    EXPECT_EQ(FastSearchLabels::assigning("m", "Mail", {{"Safari", "s"}}),
              (Labels{{"Safari", "s"}, {"Mail", "m"}}));
    // Canonically equal texts and app ids count as the same.
    EXPECT_EQ(FastSearchLabels::assigning("caf\xC3\xA9", "Caf\xC3\xA9",
                                          {{"Finder", "cafe\xCC\x81"}, {"Cafe\xCC\x81", "c"}}),
              (Labels{{"Caf\xC3\xA9", "caf\xC3\xA9"}}));
}

TEST(FastSearchLabels, CurrentKeepsOnlyLabelsWhoseTextStillChoosesTheApp) {
    // The Messages choice under "m" means a label giving "m" to any other app no longer holds. The
    // third key differs from its label only in composition.
    const FastSearch::Choices choices = {
        {"saf", FastSearchChoice{"Safari", 1, "GitHub"}},
        {"m", FastSearchChoice{"Messages", 2, "Chat"}},
        {"cafe\xCC\x81", FastSearchChoice{"Caf\xC3\xA9", 3, ""}},
    };
    // Safari's "saf" still chooses Safari and is kept. Mail's "m" now chooses Messages, so it is
    // dropped.
    EXPECT_EQ(FastSearchLabels::current({{"Safari", "saf"}, {"Mail", "m"}}, choices),
              (Labels{{"Safari", "saf"}}));
    // A label whose text has no choice at all is dropped as well.
    EXPECT_EQ(FastSearchLabels::current({{"Notes", "n"}}, choices), Labels{});
    // The label and the choice differ only in composition, yet the label is kept, in its own
    // spelling.
    EXPECT_EQ(FastSearchLabels::current({{"Cafe\xCC\x81", "caf\xC3\xA9"}}, choices),
              (Labels{{"Cafe\xCC\x81", "caf\xC3\xA9"}}));
}

} // namespace
} // namespace trevlin
