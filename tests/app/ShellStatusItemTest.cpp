// The menu-bar item's model: it tells its observers about real changes only, and the hop after
// a switch stays still under a warning.
#include "shell/StatusItem.h"

#include <gtest/gtest.h>

namespace trevlin {
namespace {

TEST(ShellStatusItem, NotifiesOnlyRealChanges) {
    StatusItem item;
    int changes = 0;
    Subscription s = item.changed.connect([&] { ++changes; });

    // Each call sets the value the new item already holds, so none of them notifies.
    item.setAlert(MenuBarAlert::normal, std::nullopt);
    item.setWarning(std::nullopt);
    item.setPaused(false);
    EXPECT_EQ(changes, 0);

    item.setAlert(MenuBarAlert::tapProblem, "Trevlin can't intercept keys");
    item.setAlert(MenuBarAlert::tapProblem, "Trevlin can't intercept keys");
    // Repeating the identical alert counts once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(item.imageDescription(), "Trevlin can't intercept keys");
    // Same alert, new words: the tool tip changes.
    item.setAlert(MenuBarAlert::tapProblem, "Trevlin is reconnecting to the keyboard");
    EXPECT_EQ(changes, 2);

    item.setWarning("Trevlin is reconnecting to the keyboard\u2026");
    item.setWarning("Trevlin is reconnecting to the keyboard\u2026");
    // The repeated warning also counts once.
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(item.warningItem().isHidden);
    EXPECT_FALSE(item.warningSeparator().isHidden);
    item.setWarning(std::nullopt);
    EXPECT_TRUE(item.warningItem().isHidden);
    EXPECT_TRUE(item.warningSeparator().isHidden);

    item.setPaused(true);
    EXPECT_TRUE(item.pauseItem().isChecked);
    // The count reaches five because clearing the warning counted as the fourth change and pausing
    // as the fifth.
    EXPECT_EQ(changes, 5);
}

// hopAfterSwitch reports whether it hopped. Under an alert it returns false, and neither hopped
// nor hops() counts that call.
TEST(ShellStatusItem, HopsOnlyWithoutAnAlert) {
    StatusItem item;
    int hops = 0;
    Subscription s = item.hopped.connect([&] { ++hops; });
    EXPECT_TRUE(item.hopAfterSwitch());
    item.setAlert(MenuBarAlert::tapProblem, "Trevlin needs the Accessibility permission");
    EXPECT_FALSE(item.hopAfterSwitch());
    item.setAlert(MenuBarAlert::normal, std::nullopt);
    EXPECT_TRUE(item.hopAfterSwitch());
    EXPECT_EQ(hops, 2);
    EXPECT_EQ(item.hops(), 2);
}

} // namespace
} // namespace trevlin
