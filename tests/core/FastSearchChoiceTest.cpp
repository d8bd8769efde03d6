/*
 * Tests how a remembered choice (an app ID, an optional window number and a title) is found again
 * among switcher items, and how it is written to and read from JSON. Resolution looks only at
 * items of the choice's app and tries the window number first. It then tries an exact title, where
 * the newest lastUsed wins, and finally falls back to the app's newest item. Matching, equality
 * and hashing treat canonically equivalent Unicode texts as the same.
 */
#include "trevlin/FastSearchChoice.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unordered_set>

using namespace trevlin;

namespace {

// Builds an item with pid 1 unless one is given, so tests name only what matters.
SwitcherItem item(std::optional<std::uint32_t> windowID, std::string appID, std::string title,
                  std::int64_t lastUsed, std::int32_t pid = 1) {
    return SwitcherItem({.windowID = windowID,
                         .pid = pid,
                         .appID = std::move(appID),
                         .title = std::move(title),
                         .lastUsed = lastUsed});
}

// Most recent first: A (Safari, GitHub), B (Terminal, zsh), C (Safari, Apple), D (Mail, Inbox),
// and an older Safari window also titled GitHub.
const std::vector<SwitcherItem>& items() {
    // Built once. lastUsed falls from 40 to 5 down the list, so the first Safari window, 101, is
    // that app's newest.
    static const std::vector<SwitcherItem> list{
        item(101, "com.apple.Safari", "GitHub", 40), item(102, "com.apple.Terminal", "zsh", 30, 2),
        item(103, "com.apple.Safari", "Apple", 20),  item(104, "com.apple.mail", "Inbox", 10, 3),
        item(105, "com.apple.Safari", "GitHub", 5),
    };
    return list;
}

// Gives the resolved item's id, which is 'w' plus the window number or 'a' plus the pid for a
// windowless item, or nullopt when nothing resolves.
std::optional<std::string> resolvedID(const FastSearchChoice& choice,
                                      const std::vector<SwitcherItem>& in = items()) {
    auto found = choice.resolve(in);
    if (!found) return std::nullopt;
    return found->id();
}

} // namespace

TEST(FastSearchChoice, ResolveFindsTheRememberedItem) {
    struct Case {
        const char* what;
        FastSearchChoice choice;
        std::optional<std::string> expected;
    };
    // Window 102 belongs to Terminal, so the title Apple picks 103. With 999 absent, the two
    // GitHub windows (lastUsed 40 and 5) give 101. The title 'apple' misses 'Apple' and falls back
    // to the newest item, 101.
    const Case cases[] = {
        {"by window number", {"com.apple.Safari", 103u, "Renamed"}, "w103"},
        {"window number of another app does not count",
         {"com.apple.Safari", 102u, "Apple"},
         "w103"},
        {"closed window found by title, newest of equal titles",
         {"com.apple.Safari", 999u, "GitHub"},
         "w101"},
        {"no number: by title", {"com.apple.Safari", std::nullopt, "Apple"}, "w103"},
        {"nothing matches: app's newest", {"com.apple.Safari", 999u, "Gone"}, "w101"},
        {"app without items", {"com.apple.Notes", 101u, "GitHub"}, std::nullopt},
        {"empty app id", {"", 101u, "GitHub"}, std::nullopt},
        {"title match is exact, not case-insensitive",
         {"com.apple.Safari", std::nullopt, "apple"},
         "w101"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolvedID(c.choice), c.expected) << c.what;
}

TEST(FastSearchChoice, ResolveTiesGoToTheEarlierItem) {
    std::vector<SwitcherItem> tied{item(1, "app", "Doc", 7), item(2, "app", "Doc", 7),
                                   item(std::nullopt, "app", "", 7, 9)};
    // Both Doc windows have lastUsed 7, so list order decides. With no title match, the newest
    // item is a three-way tie, again won by window 1.
    EXPECT_EQ(resolvedID({"app", std::nullopt, "Doc"}, tied), "w1");
    EXPECT_EQ(resolvedID({"app", std::nullopt, "Other"}, tied), "w1");
    // A windowless app is found by its (absent) window number through the title rule.
    std::vector<SwitcherItem> windowless{item(std::nullopt, "app", "", 3, 9)};
    EXPECT_EQ(resolvedID({"app", std::nullopt, ""}, windowless), "a9");
}

TEST(FastSearchChoice, ResolveComparesAppIDsAndTitlesCanonically) {
    std::vector<SwitcherItem> list{item(1, "name:Caf\u00e9", "Men\u00fc", 9),
                                   item(2, "name:Caf\u00e9", "Cr\u00e8me", 1)};
    // Both choices spell Café with a combining accent. The first matches by window 1; the second
    // misses window 99 and matches Crème by title, picking the older window 2.
    EXPECT_EQ(resolvedID({"name:Cafe\u0301", 1u, "x"}, list), "w1");
    EXPECT_EQ(resolvedID({"name:Cafe\u0301", 99u, "Cre\u0300me"}, list), "w2");
}

TEST(FastSearchChoice, DecodingRules) {
    struct Case {
        const char* text;
        std::optional<FastSearchChoice> expected;
    };
    // windowID must be a whole number from 0 to 4294967295, or absent, or null. appID and title
    // must be strings, and extra keys are ignored. Arrays, bare strings and cut-off text give
    // nullopt rather than an error.
    const Case cases[] = {
        {R"({"appID": "a", "windowID": 7, "title": "t"})", FastSearchChoice{"a", 7u, "t"}},
        {R"({"appID": "a", "title": "t"})", FastSearchChoice{"a", std::nullopt, "t"}},
        {R"({"appID": "a", "windowID": null, "title": "t"})",
         FastSearchChoice{"a", std::nullopt, "t"}},
        {R"({"appID": "", "title": "", "other": {}})", FastSearchChoice{"", std::nullopt, ""}},
        {R"({"appID": "a", "windowID": 4294967295, "title": "t"})",
         FastSearchChoice{"a", 4294967295u, "t"}},
        {R"({"appID": "a", "windowID": 4294967296, "title": "t"})", std::nullopt},
        {R"({"appID": "a", "windowID": -1, "title": "t"})", std::nullopt},
        {R"({"appID": "a", "windowID": "7", "title": "t"})", std::nullopt},
        {R"({"appID": "a", "windowID": 7.5, "title": "t"})", std::nullopt},
        {R"({"appID": "a"})", std::nullopt},
        {R"({"title": "t"})", std::nullopt},
        {R"({"appID": 1, "title": "t"})", std::nullopt},
        {R"({"appID": "a", "title": null})", std::nullopt},
        {R"(["a", 7, "t"])", std::nullopt},
        {R"("a")", std::nullopt},
        {R"({"appID": "a", "title": "t")", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FastSearchChoice::fromJsonText(c.text), c.expected) << c.text;
}

TEST(FastSearchChoice, EncodingLeavesOutAnAbsentWindow) {
    FastSearchChoice windowless{"com.apple.finder", std::nullopt, ""};
    // An absent window number is left out rather than written as null, while window 0 is still
    // written.
    EXPECT_EQ(windowless.toJson(), (nlohmann::json{{"appID", "com.apple.finder"}, {"title", ""}}));
    // The quotes and é make the round trip cover JSON escaping.
    FastSearchChoice window{"com.apple.Safari", 0u, "Caf\u00e9 \"menu\""};
    EXPECT_EQ(window.toJson()["windowID"], 0);
    for (const auto& c : {windowless, window}) {
        EXPECT_EQ(FastSearchChoice::fromJsonText(c.toJsonText()), c);
    }
}

TEST(FastSearchChoice, MalformedUtf8IsWrittenWithReplacementInsteadOfFailing) {
    // The invalid byte is written as U+FFFD, so decoding returns the replacement character instead
    // of the original byte.
    FastSearchChoice c{"app", 1u, "bad \xff title"};
    auto decoded = FastSearchChoice::fromJsonText(c.toJsonText());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->title, "bad \uFFFD title");
}

TEST(FastSearchChoice, EqualityAndHashingTreatCanonicallyEquivalentTextsAsEqual) {
    FastSearchChoice composed{"app", 3u, "Caf\u00e9"};
    FastSearchChoice decomposed{"app", 3u, "Cafe\u0301"};
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<FastSearchChoice>{}(composed), std::hash<FastSearchChoice>{}(decomposed));

    std::unordered_set<FastSearchChoice> set{composed};
    EXPECT_FALSE(set.insert(decomposed).second);
    // A missing window, window 0, another app or an unaccented title each count as different from
    // the stored choice.
    EXPECT_TRUE(set.insert({"app", std::nullopt, "Caf\u00e9"}).second);
    EXPECT_TRUE(set.insert({"app", 0u, "Caf\u00e9"}).second);
    EXPECT_TRUE(set.insert({"other", 3u, "Caf\u00e9"}).second);
    EXPECT_TRUE(set.insert({"app", 3u, "Cafe"}).second);
}
