/*
 * Checks the rules that decide which windows may be switched to and whether a window that is not
 * on screen still counts as open. Each admission case starts from the smallest admitted window and
 * changes one or two facts through a mutating lambda, so an expected result can only turn on the
 * facts that changed. A table of five flags and counts then checks the open-window rule row by
 * row. Both rules are pure functions of the facts passed in, so no shared state or call order is
 * involved.
 */
#include "trevlin/WindowAdmission.h"

#include <gtest/gtest.h>
#include <limits>

using namespace trevlin;
using Facts = WindowAdmission::Facts;

namespace {

// The smallest ordinary window that is admitted.
Facts smallest() {
    // In order: subrole, layer 0, width 100, height 50, alpha 1 and an unknown main flag. Width
    // 100 and height 50 are inclusive minimums, as 99.5 and 49.9 fail.
    return Facts{"AXStandardWindow", 0, 100.0, 50.0, 1.0, std::nullopt};
}

template <typename Change>
Facts changed(Change change) {
    Facts f = smallest();
    change(f);
    return f;
}

// NaN compares false with every number, so it must fail each bound it is tested against.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(WindowAdmission, WindowSubroles) {
    using O = std::optional<std::string_view>;
    // The subrole must equal AXStandardWindow or AXDialog exactly; lower case, a trailing space,
    // an empty string and an absent subrole all fail.
    EXPECT_TRUE(WindowAdmission::hasWindowSubrole(O("AXStandardWindow")));
    EXPECT_TRUE(WindowAdmission::hasWindowSubrole(O("AXDialog")));
    for (O other : {O("AXFloatingWindow"), O("AXSystemDialog"), O("axstandardwindow"),
                    O("AXStandardWindow "), O(""), O(std::nullopt)}) {
        EXPECT_FALSE(WindowAdmission::hasWindowSubrole(other)) << other.value_or("<absent>");
    }
    // An optional owning string is accepted as well as an optional view.
    EXPECT_TRUE(WindowAdmission::hasWindowSubrole(std::optional<std::string>("AXDialog")));
}

TEST(WindowAdmission, AdmissionRule) {
    struct Case {
        const char* what;
        Facts facts;
        bool admitted;
    };
    // Layer 0 is admitted whatever the main flag; layers 1 to 3 only when the flag is known to be
    // true, and layer 4 or a negative layer never. Any alpha above 0 passes, and an infinite size
    // passes the minimums.
    const Case cases[] = {
        {"smallest ordinary window (bounds inclusive)", smallest(), true},
        {"dialog", changed([](Facts& f) { f.subrole = "AXDialog"; }), true},
        {"width 99.5", changed([](Facts& f) { f.width = 99.5; }), false},
        {"height 49.9", changed([](Facts& f) { f.height = 49.9; }), false},
        {"floating window subrole", changed([](Facts& f) { f.subrole = "AXFloatingWindow"; }),
         false},
        {"system dialog subrole", changed([](Facts& f) { f.subrole = "AXSystemDialog"; }), false},
        {"subrole absent", changed([](Facts& f) { f.subrole.reset(); }), false},
        {"alpha 0", changed([](Facts& f) { f.alpha = 0; }), false},
        {"alpha barely above 0", changed([](Facts& f) { f.alpha = 0.01; }), true},
        {"layer 3 main", changed([](Facts& f) {
             f.layer = 3;
             f.isMain = true;
         }),
         true},
        {"layer 1 main", changed([](Facts& f) {
             f.layer = 1;
             f.isMain = true;
         }),
         true},
        {"layer 3 not main", changed([](Facts& f) {
             f.layer = 3;
             f.isMain = false;
         }),
         false},
        {"layer 3 main unknown", changed([](Facts& f) { f.layer = 3; }), false},
        {"layer 4 main", changed([](Facts& f) {
             f.layer = 4;
             f.isMain = true;
         }),
         false},
        {"layer -1", changed([](Facts& f) {
             f.layer = -1;
             f.isMain = true;
         }),
         false},
        {"layer 0 not main", changed([](Facts& f) { f.isMain = false; }), true},
        {"NaN width", changed([](Facts& f) { f.width = nan; }), false},
        {"NaN height", changed([](Facts& f) { f.height = nan; }), false},
        {"NaN alpha", changed([](Facts& f) { f.alpha = nan; }), false},
        {"infinite size", changed([](Facts& f) { f.width = f.height = 1e308 * 10; }), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowAdmission::isSwitchable(c.facts), c.admitted) << c.what;
}

TEST(WindowAdmission, StillOpenWhenOffScreenForAKnownReason) {
    struct Case {
        bool onscreen, minimized, appHidden;
        int spaceCount;
        bool onVisibleSpace, open;
    };
    // Fields are onscreen, minimized, appHidden, spaceCount, onVisibleSpace and the expected
    // result. A window off screen counts as open only when minimized, its app hidden, or on at
    // least one space that is not visible; a count of 0 or -1, or an off-screen window on a
    // visible space, counts as closed.
    const Case cases[] = {
        {false, false, false, 0, false, false}, {false, false, false, 0, true, false},
        {true, false, false, 0, false, true},   {false, true, false, 0, false, true},
        {false, false, true, 0, false, true},   {false, false, false, 2, false, true},
        {false, false, false, 2, true, false},  {false, false, false, -1, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowAdmission::isStillOpen(c.onscreen, c.minimized, c.appHidden, c.spaceCount,
                                               c.onVisibleSpace),
                  c.open)
            << c.onscreen << c.minimized << c.appHidden << c.spaceCount << c.onVisibleSpace;
    }
}
