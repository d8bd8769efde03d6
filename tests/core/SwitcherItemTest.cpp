/*
 * Checks SwitcherItem's value behaviour: how its id string is built from the window number or,
 * when there is none, from the pid; that positional and designated-initializer construction give
 * equal items with equal hashes; that an entry with no window reports itself as windowless and
 * reopening; and that both equality and std::hash react to every field. A shared helper builds one
 * fixed window item, so each test varies only the field it is about.
 */
#include "trevlin/SwitcherItem.h"

#include <gtest/gtest.h>
#include <unordered_set>

using trevlin::SwitcherItem;

namespace {

// Fills every app field with fixed values but leaves number unset, so a later variant can tell a
// present zero from an absent value.
SwitcherItem window(std::uint32_t windowID, std::int32_t pid) {
    return SwitcherItem({.windowID = windowID,
                         .pid = pid,
                         .appID = "com.example.app",
                         .appName = "App",
                         .title = "Doc",
                         .lastUsed = 5,
                         .appOrder = 1,
                         .order = 2});
}

} // namespace

TEST(SwitcherItem, IdIsDerivedFromWindowNumberOrPid) {
    EXPECT_EQ(window(4711, 523).id(), "w4711");
    EXPECT_EQ(SwitcherItem({.pid = 523}).id(), "a523");
    EXPECT_EQ(SwitcherItem({.pid = -1}).id(), "a-1");
    // A windowID of zero still counts as present, so the id takes the w form and ignores the pid.
    EXPECT_EQ(SwitcherItem({.windowID = 0u, .pid = 9}).id(), "w0");
    // The largest uint32 value is printed as unsigned, with no wrap to a negative number.
    EXPECT_EQ(window(4294967295u, 1).id(), "w4294967295");
}

TEST(SwitcherItem, PositionalAndNamedConstructionAgree) {
    SwitcherItem positional(7u, 3, "id", "Name", "Title", true, false, true, true, 10, 2, 4, 5);
    SwitcherItem named({.windowID = 7u,
                        .pid = 3,
                        .appID = "id",
                        .appName = "Name",
                        .title = "Title",
                        .isMinimized = true,
                        .isAppHidden = false,
                        .isOnVisibleSpace = true,
                        .isActiveApp = true,
                        .lastUsed = 10,
                        .appOrder = 2,
                        .order = 4,
                        .number = 5});
    EXPECT_EQ(positional, named);
    // Equal items must also hash equally, or unordered containers could hold two copies of the
    // same item.
    EXPECT_EQ(std::hash<SwitcherItem>{}(positional), std::hash<SwitcherItem>{}(named));
}

TEST(SwitcherItem, WindowlessEntryReopensOnActivate) {
    SwitcherItem app({.pid = 12});
    EXPECT_TRUE(app.isWindowless());
    EXPECT_TRUE(app.reopensOnActivate());
    EXPECT_FALSE(window(1, 12).isWindowless());
    EXPECT_FALSE(window(1, 12).reopensOnActivate());
}

TEST(SwitcherItem, EqualityAndHashingSeeEveryField) {
    const SwitcherItem base = window(10, 20);
    std::vector<SwitcherItem> variants;
    auto vary = [&](auto change) {
        SwitcherItem copy = base;
        change(copy);
        variants.push_back(copy);
    };
    vary([](SwitcherItem& i) { i.appID = "other"; });
    vary([](SwitcherItem& i) { i.appName = "Other"; });
    vary([](SwitcherItem& i) { i.title = "Other"; });
    vary([](SwitcherItem& i) { i.isMinimized = true; });
    vary([](SwitcherItem& i) { i.isAppHidden = true; });
    vary([](SwitcherItem& i) { i.isOnVisibleSpace = false; });
    vary([](SwitcherItem& i) { i.isActiveApp = true; });
    vary([](SwitcherItem& i) { i.lastUsed = 6; });
    vary([](SwitcherItem& i) { i.appOrder = 9; });
    vary([](SwitcherItem& i) { i.order = 9; });
    vary([](SwitcherItem& i) { i.number = 0; }); // present zero differs from absent
    variants.push_back(window(11, 20));
    variants.push_back(window(10, 21));

    // Inserting into an unordered_set fails only when an equal element is already there. Each
    // successful insert therefore shows the variant differs from base and from every earlier
    // variant, not only from base.
    std::unordered_set<SwitcherItem> set{base};
    for (const auto& v : variants) {
        EXPECT_NE(v, base) << v.id();
        EXPECT_TRUE(set.insert(v).second) << "collides with an earlier item: " << v.id();
    }
    // A fresh item built the same way as base is found to be a duplicate.
    EXPECT_FALSE(set.insert(window(10, 20)).second);
}
