// Ranking over prepared items (SearchIndex) against the plain ranking of the same items: the same
// items in the same order with the same scores, for every kind of text and query.
#include "trevlin/FastSearch.h"
#include "trevlin/SearchIndex.h"
#include "trevlin/SearchRanker.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace trevlin {
namespace {

// Pieces of realistic titles, accented and combining letters, Greek, Cyrillic, typographic
// look-alikes, CJK, and bytes that are not well-formed UTF-8.
std::string randomText(std::mt19937& random, std::size_t pieces, bool asciiOnly) {
    // The ASCII pieces include repeated blanks and one-letter fragments such as "s", "a" and "x",
    // so joined texts often share substrings and one query tends to match several items.
    static const std::vector<std::string> ascii = {
        "Safari",  "Term",         "inal", "mail", " ", " ",      "-",  "_",
        "Inbox",   "README",       "s",    "a",    "x", "fooBar", "v2", "(3)",
        "project", "Pull Request", "`",    "."};
    // Pieces are appended byte by byte with no checking, so a piece that ends early can run into
    // the next piece and form sequences that are not well-formed.
    static const std::vector<std::string> wide = {"\xC3\x89"
                                                  "cole",
                                                  "Stra\xC3\x9F"
                                                  "e",
                                                  "e\xCC\x81",
                                                  "\xCE\xA3\xCE\x9F",
                                                  "\xD0\x81\xD0\x96",
                                                  "\xE2\x80\x94",
                                                  "\xE2\x80\x99",
                                                  "\xC2\xA0",
                                                  "\xE4\xBC\x9A\xE8\xAD\xB0",
                                                  "\xC3",
                                                  "\xE2\xC3\xA9",
                                                  "\x80",
                                                  "\xC3\x97"};
    // When pieces is zero the loop never runs and the text is empty; callers pass random() % 3 or
    // random() % 6, so empty app names and titles do occur.
    std::string text;
    // In mixed mode about one piece in three comes from the wide list; asciiOnly makes every piece
    // come from the ASCII list.
    for (std::size_t i = 0; i < pieces; ++i)
        text += (asciiOnly || random() % 3 != 0) ? ascii[random() % ascii.size()]
                                                 : wide[random() % wide.size()];
    return text;
}

std::vector<SwitcherItem> randomItems(std::mt19937& random, bool asciiOnly) {
    // Few app names and some repeated titles, as windows of one app share a name; equal stamps
    // test the order of ties.
    std::vector<std::string> appNames;
    // Only five names are drawn, and some may be empty, so many items end up sharing an app name.
    for (int i = 0; i < 5; ++i)
        appNames.push_back(randomText(random, random() % 3, asciiOnly));
    std::vector<SwitcherItem> items;
    // The count can be zero, so an empty list is compared too.
    const std::size_t count = random() % 40;
    for (std::size_t i = 0; i < count; ++i) {
        // One title in five copies an earlier item's title to make duplicates; the emptiness check
        // keeps the first item from taking a modulo by zero.
        std::string title = random() % 5 == 0 && !items.empty()
                                ? items[random() % items.size()].title
                                : randomText(random, random() % 6, asciiOnly);
        // Stamps fall in 0 to 11, so with up to 39 items many stamps are equal; appID is drawn
        // separately from appName, so the two do not line up.
        items.emplace_back(SwitcherItem::Fields{
            .windowID = static_cast<std::uint32_t>(i + 1),
            .pid = static_cast<std::int32_t>(100 + i),
            .appID = "app" + std::to_string(random() % 5),
            .appName = appNames[random() % appNames.size()],
            .title = std::move(title),
            .lastUsed = static_cast<std::int64_t>(random() % 12),
            .number = std::nullopt,
        });
    }
    return items;
}

std::string randomQuery(std::mt19937& random, const std::vector<SwitcherItem>& items,
                        bool asciiOnly) {
    // Half of the queries are cut from an item's text and the other half are random text; an empty
    // list always gets random text.
    if (random() % 2 == 0 && !items.empty()) {
        // A piece of a real title or name, sometimes with a typo or surrounding blanks.
        const SwitcherItem& item = items[random() % items.size()];
        const std::string source = item.appName + " " + item.title;
        // The source always contains at least the joining blank, so its size is never zero; the
        // cut starts at any byte and takes 1 to 9 bytes, so it may begin or end inside a
        // multi-byte sequence.
        std::string query = source.substr(random() % source.size(), 1 + random() % 9);
        // Swapping the first two bytes makes a transposition typo, but only when the cut is longer
        // than two bytes.
        if (random() % 3 == 0 && query.size() > 2) std::swap(query[0], query[1]);
        if (random() % 5 == 0) query = " " + query + "\t";
        return query;
    }
    // One to three random pieces cut to at most 12 bytes, and this cut can also split a sequence.
    return randomText(random, 1 + random() % 3, asciiOnly).substr(0, 1 + random() % 12);
}

TEST(SearchRankerIndex, RanksExactlyAsTheItemsThemselves) {
    // A fixed seed draws the same items and queries on every run, so a failure named in
    // SCOPED_TRACE can be reproduced.
    std::mt19937 random(13);
    std::size_t kept = 0;
    for (int round = 0; round < 300; ++round) {
        const bool asciiOnly = round % 2 == 0;
        const std::vector<SwitcherItem> items = randomItems(random, asciiOnly);
        const SearchIndex index(items);
        ASSERT_EQ(index.size(), items.size());
        for (int q = 0; q < 8; ++q) {
            const std::string query = randomQuery(random, items, asciiOnly);
            // Each query is ranked under both mismatch settings, because the allowance changes
            // which items are kept.
            for (const bool allowMismatch : {false, true}) {
                SCOPED_TRACE("query '" + query + "' mismatch " + (allowMismatch ? "on" : "off"));
                const auto want = SearchRanker::ranking(items, query, allowMismatch);
                const auto got = SearchRanker::ranking(index, query, allowMismatch);
                ASSERT_EQ(got, want); // positions in order, scores exactly equal
                // rank is checked separately because it returns the items themselves, not
                // positions with scores.
                ASSERT_EQ(SearchRanker::rank(items, index, query, allowMismatch),
                          SearchRanker::rank(items, query, allowMismatch));
                kept += got.size();
            }
        }
    }
    // The floor on kept matches shows the rounds mostly compared non-empty rankings, which would
    // otherwise agree trivially.
    EXPECT_GT(kept, 2000u);
}

TEST(SearchRankerIndex, ArrangesFastSearchExactlyAsTheItemsThemselves) {
    std::mt19937 random(29);
    for (int round = 0; round < 100; ++round) {
        const std::vector<SwitcherItem> items = randomItems(random, round % 2 == 0);
        const SearchIndex index(items);
        std::optional<FastSearchChoice> remembered;
        // A remembered choice is set in two rounds out of three, and never when the list is empty.
        if (!items.empty() && round % 3 != 0) {
            const SwitcherItem& chosen = items[random() % items.size()];
            remembered = FastSearchChoice{chosen.appID, chosen.windowID, chosen.title};
        }
        // Queries here may contain non-ASCII text even in rounds whose items are ASCII-only.
        const std::string query = randomQuery(random, items, false);
        EXPECT_EQ(FastSearch::arrange(items, index, query, remembered, true),
                  FastSearch::arrange(items, query, remembered, true))
            << "query '" << query << "'";
    }
}

TEST(SearchRankerIndex, AnIndexOfAnotherListIsNotTrusted) {
    const std::vector<SwitcherItem> items = {
        SwitcherItem(
            {.windowID = 1, .pid = 1, .appName = "Safari", .title = "GitHub", .lastUsed = 2}),
        SwitcherItem({.windowID = 2, .pid = 2, .appName = "Mail", .title = "Inbox", .lastUsed = 1}),
    };
    // The index covers only the first item, so it does not match the two-item list; the expected
    // result is the plain ranking of both items, where "inbox" can only be found in the second
    // item.
    const SearchIndex stale{std::span<const SwitcherItem>(items).first(1)};
    EXPECT_EQ(SearchRanker::rank(items, stale, "inbox", false),
              SearchRanker::rank(items, "inbox", false));
    EXPECT_EQ(FastSearch::arrange(items, stale, "inbox", std::nullopt, false),
              FastSearch::arrange(items, "inbox", std::nullopt, false));
}

} // namespace
} // namespace trevlin
