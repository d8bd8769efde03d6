/*
 * Exercises RecentList, which orders a snapshot of window and windowless-app items. build filters
 * by scope and Spaces, classes each item as normal, at the bottom or hidden, and sorts each group
 * newest first with ties in input order. onePerApp instead collapses each pid into one entry.
 * Windows have ids of "w" plus the window number and windowless apps "a" plus the pid, which the
 * expected lists use.
 */
#include "trevlin/RecentList.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace trevlin;

namespace {

// Writes the identifying fields over any extra ones given. appID and title get defaults only when
// left empty, and order is set to the window number.
SwitcherItem win(std::uint32_t windowID, std::int32_t pid, std::int64_t lastUsed,
                 SwitcherItem::Fields extra = {}) {
    extra.windowID = windowID;
    extra.pid = pid;
    extra.lastUsed = lastUsed;
    if (extra.appID.empty()) extra.appID = "app" + std::to_string(pid);
    if (extra.title.empty()) extra.title = "title " + std::to_string(windowID);
    extra.order = windowID;
    return SwitcherItem(std::move(extra));
}

// Clears the window number so the item is windowless, and marks it as on a visible Space.
SwitcherItem appOnly(std::int32_t pid, std::int64_t lastUsed, SwitcherItem::Fields extra = {}) {
    extra.windowID.reset();
    extra.pid = pid;
    extra.lastUsed = lastUsed;
    extra.isOnVisibleSpace = true;
    return SwitcherItem(std::move(extra));
}

std::vector<std::string> ids(const std::vector<SwitcherItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items)
        out.push_back(i.id());
    return out;
}

using Ids = std::vector<std::string>;

} // namespace

TEST(RecentList, EmptyInputGivesEmptyList) {
    SwitcherConfig perApp{.onePerApp = true};
    const std::vector<SwitcherItem> none;
    EXPECT_TRUE(RecentList::build(none, SwitcherConfig{}).empty());
    EXPECT_TRUE(RecentList::build(none, perApp).empty());
    EXPECT_TRUE(RecentList::build(std::vector<SwitcherItem>{}, perApp).empty());
    // Both overloads of build, and onePerApp, give an empty list for empty input, with or without
    // one-per-app mode.
    EXPECT_TRUE(RecentList::onePerApp({}).empty());
}

TEST(RecentList, MostRecentFirstAndTiesKeepInputOrder) {
    std::vector<SwitcherItem> items{win(1, 1, 5), win(2, 1, 9), win(3, 2, 5), appOnly(4, 7),
                                    win(5, 3, 5)};
    // The order runs by stamp: 9, then 7, then three items at 5 that keep their input order w1,
    // w3, w5.
    EXPECT_EQ(ids(RecentList::build(items, SwitcherConfig{})), (Ids{"w2", "a4", "w1", "w3", "w5"}));
}

TEST(RecentList, ActiveAppScopeListsOnlyTheFrontmostAppsWindows) {
    std::vector<SwitcherItem> items{win(1, 1, 5, {.isActiveApp = true}), win(2, 2, 9),
                                    win(3, 1, 7, {.isActiveApp = true}),
                                    appOnly(4, 8, {.isActiveApp = true})};
    SwitcherConfig active{.scope = WindowScope::activeApp};
    SwitcherConfig activePerApp{.scope = WindowScope::activeApp, .onePerApp = true};
    // Only windows of the frontmost app appear, newest first: w3 at 7, then w1 at 5. The frontmost
    // app's windowless entry is left out.
    EXPECT_EQ(ids(RecentList::build(items, active)), (Ids{"w3", "w1"}));
    // one-per-app mode only applies to the all-apps scope
    EXPECT_EQ(RecentList::build(items, activePerApp), RecentList::build(items, active));

    // A frontmost app without windows gives an empty list, whatever the windowless setting.
    std::vector<SwitcherItem> windowlessOnly{appOnly(4, 8, {.isActiveApp = true}), win(2, 2, 9)};
    EXPECT_TRUE(RecentList::build(windowlessOnly, active).empty());
}

TEST(RecentList, VisibleSpacesKeepMinimizedAndWindowlessEntries) {
    std::vector<SwitcherItem> items{
        win(1, 1, 4, {.isOnVisibleSpace = false}),                      // other Space: dropped
        win(2, 1, 3, {.isMinimized = true, .isOnVisibleSpace = false}), // minimized: kept
        win(3, 2, 2, {.isOnVisibleSpace = true}),                       // shown: kept
        appOnly(4, 1),                                                  // windowless: kept
    };
    // With the visible option, w1 on another Space drops out. The minimized w2 stays even though
    // it is off the visible Spaces, and the order follows stamps 3, 2, 1.
    EXPECT_EQ(ids(RecentList::build(items, SwitcherConfig{.spaces = SpacesOption::visible})),
              (Ids{"w2", "w3", "a4"}));
    // With all Spaces, w1 joins at the front with stamp 4.
    EXPECT_EQ(ids(RecentList::build(items, SwitcherConfig{.spaces = SpacesOption::all})),
              (Ids{"w1", "w2", "w3", "a4"}));
}

// Ranking hidden above atBottom above normal, the result is the strictest setting that applies.
// For windows that means the minimized and hidden-app settings; for windowless entries only the
// windowless setting counts. A plain window stays normal whatever the settings.
TEST(RecentList, DisplayClassTakesTheStrictestSettingThatApplies) {
    using D = ItemDisplay;
    const SwitcherItem plain = win(1, 1, 1);
    const SwitcherItem minimized = win(2, 1, 1, {.isMinimized = true});
    const SwitcherItem hiddenApp = win(3, 1, 1, {.isAppHidden = true});
    const SwitcherItem minimizedOfHiddenApp =
        win(4, 1, 1, {.isMinimized = true, .isAppHidden = true});
    const SwitcherItem windowlessOfHiddenApp = appOnly(5, 1, {.isAppHidden = true});
    struct Case {
        const SwitcherItem& item;
        D minimized, hidden, windowless, expected;
    };
    const Case cases[] = {
        {plain, D::hidden, D::hidden, D::hidden, D::normal},
        {minimized, D::atBottom, D::hidden, D::normal, D::atBottom},
        {hiddenApp, D::hidden, D::atBottom, D::hidden, D::atBottom},
        {minimizedOfHiddenApp, D::atBottom, D::normal, D::normal, D::atBottom},
        {minimizedOfHiddenApp, D::atBottom, D::hidden, D::normal, D::hidden},
        {minimizedOfHiddenApp, D::normal, D::atBottom, D::normal, D::atBottom},
        {minimizedOfHiddenApp, D::normal, D::normal, D::hidden, D::normal},
        {windowlessOfHiddenApp, D::hidden, D::hidden, D::normal, D::normal},
        {windowlessOfHiddenApp, D::normal, D::normal, D::atBottom, D::atBottom},
        {windowlessOfHiddenApp, D::normal, D::normal, D::hidden, D::hidden},
    };
    for (const auto& c : cases) {
        SwitcherConfig config{
            .minimized = c.minimized, .hidden = c.hidden, .windowless = c.windowless};
        EXPECT_EQ(RecentList::display(c.item, config), c.expected)
            << c.item.id() << " minimized=" << rawValue(c.minimized)
            << " hidden=" << rawValue(c.hidden) << " windowless=" << rawValue(c.windowless);
    }
}

TEST(RecentList, BottomListFollowsEveryNormalItemInItsOwnRecencyOrder) {
    std::vector<SwitcherItem> items{win(1, 1, 1),  win(2, 1, 9, {.isMinimized = true}),
                                    win(3, 2, 5),  win(4, 2, 8, {.isMinimized = true}),
                                    appOnly(5, 7), win(6, 3, 6, {.isAppHidden = true})};
    // Minimized and windowless items go to the bottom, and the hidden app's w6 is dropped. The
    // normal part is w3 (5) then w1 (1), followed by the bottom part in its own order w2 (9), w4
    // (8), a5 (7), even though those stamps are newer.
    SwitcherConfig config{.minimized = ItemDisplay::atBottom,
                          .hidden = ItemDisplay::hidden,
                          .windowless = ItemDisplay::atBottom};
    EXPECT_EQ(ids(RecentList::build(items, config)), (Ids{"w3", "w1", "w2", "w4", "a5"}));
}

TEST(RecentList, OnePerAppRepresentsAnAppByItsNewestOpenWindowAtItsNewestStamp) {
    std::vector<SwitcherItem> items{
        win(10, 1, 3, {.appName = "Older name", .appOrder = 2}),
        win(11, 1, 9, {.appName = "Mail", .isMinimized = true, .appOrder = 2}),
        win(12, 1, 6, {.appName = "Mail", .appOrder = 2, .number = 4}),
        win(20, 2, 8, {.isMinimized = true}),
        win(21, 2, 4, {.isMinimized = true}),
        appOnly(3, 7, {.appName = "Finder"}),
    };
    // pid 1 is represented by w12, its newest window that is not minimized; pid 2 has only
    // minimized windows, and pid 3 is windowless. The apps then sort by their newest stamps 9, 8
    // and 7.
    auto list = RecentList::onePerApp(items);
    ASSERT_EQ(ids(list), (Ids{"w12", "w20", "a3"}));

    // The newest window is minimized, so the newest open one stands in with the app's stamp.
    EXPECT_EQ(list[0].lastUsed, 9);
    EXPECT_EQ(list[0].title, "title 12");
    // The digit 4 carries over from w12 along with its title, although the stamp 9 belongs to the
    // minimized w11.
    EXPECT_EQ(list[0].number, 4);
    EXPECT_FALSE(list[0].isMinimized);
    EXPECT_EQ(list[0].appName, "Mail");
    // An app whose windows are all minimized is listed as its newest minimized window.
    EXPECT_TRUE(list[1].isMinimized);
    EXPECT_EQ(list[1].lastUsed, 8);
    EXPECT_TRUE(list[2].isWindowless());
}

TEST(RecentList, OnePerAppMergesAppFieldsOverTheGroup) {
    std::vector<SwitcherItem> items{
        win(1, 7, 5, {.appName = "Lead?", .isAppHidden = true}),
        win(2, 7, 9, {.appName = "Lead", .isMinimized = true, .appOrder = 3}),
        win(3, 7, 1, {.isActiveApp = true}),
    };
    // The two newest members have no appID, so the entry takes the only non-empty one, from w3,
    // the oldest.
    items[0].appID = "";
    items[1].appID = "";
    items[2].appID = "com.late.id";
    auto list = RecentList::onePerApp(items);
    ASSERT_EQ(list.size(), 1u);
    const SwitcherItem& e = list[0];
    EXPECT_EQ(e.id(), "w1"); // newest window that is not minimized
    EXPECT_EQ(e.appID, "com.late.id");
    // Name and launch order come from w2, the member with the newest stamp, even though it is
    // minimized and w1 represents the app.
    EXPECT_EQ(e.appName, "Lead");
    EXPECT_EQ(e.appOrder, 3);
    EXPECT_EQ(e.lastUsed, 9);
    // The hidden and active flags are each set on a single member, yet the merged entry carries
    // both.
    EXPECT_TRUE(e.isAppHidden);
    EXPECT_TRUE(e.isActiveApp);
    EXPECT_EQ(e.title, "title 1");
}

TEST(RecentList, OnePerAppIgnoresSpacesAndDisplaySettingsAndKeepsFirstSeenOrderOnTies) {
    // All stamps are 4, so the order is first-seen. The hidden-app, windowless and off-Space items
    // all survive because one-per-app mode bypasses the Spaces and display settings.
    std::vector<SwitcherItem> items{win(1, 5, 4, {.isAppHidden = true}), appOnly(2, 4),
                                    win(3, 9, 4, {.isOnVisibleSpace = false})};
    SwitcherConfig config{.spaces = SpacesOption::visible,
                          .minimized = ItemDisplay::hidden,
                          .hidden = ItemDisplay::hidden,
                          .windowless = ItemDisplay::hidden,
                          .onePerApp = true};
    EXPECT_EQ(ids(RecentList::build(items, config)), (Ids{"w1", "a2", "w3"}));
}

TEST(RecentList, LargeListsWithManyEqualStampsStayStable) {
    // Enough items that an unstable sort would visibly reorder ties.
    std::vector<SwitcherItem> items;
    // Each of the 200 windows has its own pid and stamp i % 3, and is minimized when i % 5 == 0,
    // so every stamp repeats dozens of times in both groups.
    for (std::uint32_t i = 0; i < 200; ++i) {
        items.push_back(
            win(i + 1, static_cast<std::int32_t>(i), i % 3, {.isMinimized = i % 5 == 0}));
    }
    SwitcherConfig config{.minimized = ItemDisplay::atBottom};
    Ids expected;
    // Expected order: unminimized items by stamp 2, 1, 0, each run in index order, then the
    // minimized items in the same pattern.
    for (bool bottom : {false, true})
        for (std::int64_t stamp = 2; stamp >= 0; --stamp)
            for (std::uint32_t i = 0; i < 200; ++i)
                if (static_cast<std::int64_t>(i % 3) == stamp && (i % 5 == 0) == bottom)
                    expected.push_back("w" + std::to_string(i + 1));
    EXPECT_EQ(ids(RecentList::build(items, config)), expected);

    // Every pid is its own app here, so one-per-app is the plain recency order.
    Ids perApp;
    for (std::int64_t stamp = 2; stamp >= 0; --stamp)
        for (std::uint32_t i = 0; i < 200; ++i)
            if (static_cast<std::int64_t>(i % 3) == stamp)
                perApp.push_back("w" + std::to_string(i + 1));
    // onePerApp is called without the bottom setting, so minimized windows are interleaved with
    // the rest.
    EXPECT_EQ(ids(RecentList::onePerApp(items)), perApp);
}

TEST(RecentList, ConsumingASnapshotGivesTheSameListAsBorrowingIt) {
    const std::vector<SwitcherItem> items{
        win(1, 1, 5, {.appName = "A", .isMinimized = true}),
        win(2, 1, 9, {.appName = "A"}),
        win(3, 2, 5, {.isAppHidden = true, .isOnVisibleSpace = false}),
        appOnly(4, 7, {.appID = "x", .appName = "Finder"}),
        win(5, 3, 8, {.isActiveApp = true}),
        win(6, 2, 1, {.isMinimized = true})};
    using D = ItemDisplay;
    const SwitcherConfig configs[] = {
        SwitcherConfig{},
        SwitcherConfig{.onePerApp = true},
        SwitcherConfig{.scope = WindowScope::activeApp},
        SwitcherConfig{.spaces = SpacesOption::visible,
                       .minimized = D::atBottom,
                       .hidden = D::hidden,
                       .windowless = D::atBottom},
    };
    for (const auto& config : configs) {
        auto borrowed = RecentList::build(items, config);
        std::vector<SwitcherItem> copy = items;
        // Passing the copy as an rvalue selects the consuming overload; its output must equal the
        // borrowing overload's for each configuration.
        EXPECT_EQ(RecentList::build(std::move(copy), config), borrowed);
    }
}

// The list is ordered by a radix sort over stamps relative to the newest one; check it against
// a plain stable sort on snapshots with ties, negative stamps and stamps spread over the whole
// 64-bit range (where it must fall back to comparing).
TEST(RecentList, OrderMatchesAPlainStableSortForAnySpreadOfStamps) {
    // A fixed seed keeps the snapshots identical on every run.
    std::mt19937_64 random(7);
    const std::int64_t spreads[] = {3, 1000, std::int64_t{1} << 40,
                                    std::numeric_limits<std::int64_t>::max()};
    for (std::int64_t spread : spreads) {
        std::vector<SwitcherItem> items;
        for (std::uint32_t i = 0; i < 300; ++i) {
            // Half the stamps are full 64-bit values and half fall in 0..3 to create ties. The
            // remainder by spread keeps the sign of a negative stamp, so negative stamps appear at
            // every spread.
            std::int64_t stamp = static_cast<std::int64_t>(random() % 2 ? random() : random() % 4);
            if (spread != std::numeric_limits<std::int64_t>::max()) stamp %= spread;
            items.push_back(win(i + 1, static_cast<std::int32_t>(random() % 40), stamp,
                                {.isMinimized = random() % 3 == 0}));
        }
        // These two stamps stretch every snapshot to the full 64-bit range: the newest minus the
        // oldest does not fit in a signed 64-bit value.
        items.push_back(win(900, 1, std::numeric_limits<std::int64_t>::min()));
        items.push_back(win(901, 1, std::numeric_limits<std::int64_t>::max()));

        // Reference order: a stable sort on stamp, newest first, then minimized items moved after
        // the rest in that order.
        auto mostRecentFirst = [](std::vector<SwitcherItem> list) {
            std::stable_sort(list.begin(), list.end(),
                             [](const auto& a, const auto& b) { return a.lastUsed > b.lastUsed; });
            return list;
        };
        std::vector<SwitcherItem> main, bottom;
        for (const auto& item : mostRecentFirst(items))
            (item.isMinimized ? bottom : main).push_back(item);
        main.insert(main.end(), bottom.begin(), bottom.end());
        EXPECT_EQ(ids(RecentList::build(items, SwitcherConfig{.minimized = ItemDisplay::atBottom})),
                  ids(main))
            << "spread " << spread;

        // One per app: apps in order of first appearance, then by their newest stamp.
        std::vector<std::pair<std::int32_t, std::int64_t>> apps;
        // Reference for one-per-app: each pid is collected with its newest stamp in first-seen
        // order, then the apps are stable-sorted by that stamp so ties keep first appearance.
        for (const auto& item : items) {
            auto it = std::find_if(apps.begin(), apps.end(),
                                   [&](const auto& app) { return app.first == item.pid; });
            if (it == apps.end())
                apps.emplace_back(item.pid, item.lastUsed);
            else
                it->second = std::max(it->second, item.lastUsed);
        }
        std::stable_sort(apps.begin(), apps.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        std::vector<std::int32_t> seen;
        for (const auto& app : apps)
            seen.push_back(app.first);
        auto perApp = RecentList::onePerApp(items);
        // Only pids are compared, since the window that represents an app varies with the
        // minimized flags.
        ASSERT_EQ(perApp.size(), seen.size());
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(perApp[i].pid, seen[i]) << i;
    }
}
