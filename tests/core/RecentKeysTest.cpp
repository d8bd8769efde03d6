/*
 * Checks RecentKeys::cancels: escape cancels whether or not the query is empty, period cancels
 * only while it is empty, and comma, tab and return do not cancel in these cases.
 */
#include "trevlin/RecentKeys.h"

#include "trevlin/KeyCode.h"

#include <gtest/gtest.h>

using namespace trevlin;

TEST(RecentKeys, EscapeAlwaysCancelsPeriodOnlyWithoutQuery) {
    struct Case {
        std::uint16_t key;
        bool queryIsEmpty, cancels;
    };
    const Case cases[] = {
        {KeyCode::escape, true, true},     {KeyCode::escape, false, true},
        {KeyCode::period, true, true},     {KeyCode::period, false, false},
        {KeyCode::comma, true, false},     {KeyCode::tab, true, false},
        {KeyCode::returnKey, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecentKeys::cancels(c.key, c.queryIsEmpty), c.cancels)
            << c.key << " empty=" << c.queryIsEmpty;
    }
}
