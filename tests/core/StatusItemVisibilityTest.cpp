/*
 * Checks that a change is requested only when the installed state differs from the wanted one,
 * installing or removing to match.
 */
#include "trevlin/StatusItemVisibility.h"

#include <gtest/gtest.h>

using namespace trevlin;

TEST(StatusItemVisibility, ChangesOnlyWhenInstalledDiffersFromWanted) {
    EXPECT_EQ(statusItemVisibilityChange(false, true), StatusItemVisibility::install);
    EXPECT_EQ(statusItemVisibilityChange(true, false), StatusItemVisibility::remove);
    EXPECT_EQ(statusItemVisibilityChange(true, true), std::nullopt);
    EXPECT_EQ(statusItemVisibilityChange(false, false), std::nullopt);
}
