#include "trevlin/NumberAssigner.h"

#include <gtest/gtest.h>

using namespace trevlin;

namespace {

SwitcherItem win(std::uint32_t windowID, std::int64_t appOrder, std::int64_t order) {
    return SwitcherItem({.windowID = windowID,
                         .pid = static_cast<std::int32_t>(appOrder),
                         .lastUsed = static_cast<std::int64_t>(windowID),
                         .appOrder = appOrder,
                         .order = order});
}

std::vector<std::optional<int>> numbers(const std::vector<SwitcherItem>& items) {
    std::vector<std::optional<int>> out;
    for (const auto& i : items)
        out.push_back(i.number);
    return out;
}

constexpr std::nullopt_t none = std::nullopt;

} // namespace

TEST(NumberAssigner, EmptyInput) {
    EXPECT_TRUE(NumberAssigner::assign({}).empty());
}

TEST(NumberAssigner, ElevenWindowsGetOneToNineThenZeroThenNone) {
    std::vector<SwitcherItem> items;
    // Listed newest window first, so the output order differs from the numbering order; a
    // windowless entry in the middle keeps its place and never gets a digit.
    for (std::uint32_t w = 11; w >= 1; --w) {
        items.push_back(win(w, 1, w));
        if (w == 6) items.push_back(SwitcherItem({.pid = 99, .appOrder = 0, .number = 3}));
    }
    auto result = NumberAssigner::assign(items);
    ASSERT_EQ(result.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(result[i].id(), items[i].id());
    EXPECT_EQ(numbers(result),
              (std::vector<std::optional<int>>{none, 0, 9, 8, 7, 6, none, 5, 4, 3, 2, 1}));
}

TEST(NumberAssigner, AppLaunchOrderComesFirstThenWindowOrderThenInputOrder) {
    std::vector<SwitcherItem> items{
        win(1, 30, 1), // third app
        win(2, 10, 8), // first app, second window
        win(3, 10, 5), // first app, first window
        win(4, 20, 6), // second app; ties with the next on (appOrder, order)
        win(5, 20, 6),
    };
    items[0].number = 7; // a stale digit is replaced
    EXPECT_EQ(numbers(NumberAssigner::assign(items)),
              (std::vector<std::optional<int>>{5, 2, 1, 3, 4}));
}

TEST(NumberAssigner, DigitsDoNotDependOnRecency) {
    std::vector<SwitcherItem> items{win(1, 1, 1), win(2, 1, 2), win(3, 2, 3)};
    auto before = numbers(NumberAssigner::assign(items));
    items[0].lastUsed = 100;
    items[2].lastUsed = -5;
    EXPECT_EQ(numbers(NumberAssigner::assign(items)), before);
}

TEST(NumberAssigner, AWindowListedTwiceShowsTheDigitOfItsFirstPlace) {
    // Window numbers 5 and 69 share the low bits that the assigner filters on.
    std::vector<SwitcherItem> items{win(5, 1, 1), win(69, 1, 2), win(5, 1, 3), win(133, 2, 1)};
    EXPECT_EQ(numbers(NumberAssigner::assign(items)),
              (std::vector<std::optional<int>>{1, 2, 1, 4}));
}
