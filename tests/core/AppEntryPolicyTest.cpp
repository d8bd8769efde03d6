// Which launches and re-opens show Preferences and ask for the Accessibility permission.
#include "trevlin/AppEntryPolicy.h"

#include <gtest/gtest.h>

namespace trevlin {
namespace {

// Only when both flags are true is the source loginItem. A false first flag gives unknown whatever
// the second is, and true then false gives user.
TEST(AppEntryPolicy, LaunchSourceFromTheLaunchEvent) {
    EXPECT_EQ(launchSource(false, false), LaunchSource::unknown);
    EXPECT_EQ(launchSource(false, true), LaunchSource::unknown);
    EXPECT_EQ(launchSource(true, true), LaunchSource::loginItem);
    EXPECT_EQ(launchSource(true, false), LaunchSource::user);
}

// In this table a user launch or a reopen shows Preferences, while a login-item or unknown launch
// shows it only with preferencesFlag set. The prompt comes only when Preferences shows and trusted
// is false; for example, login, untrusted and flag set gives {true, true}.
TEST(AppEntryPolicy, ResponsePerEntry) {
    struct Case {
        AppEntry entry;
        bool trusted;
        bool preferencesFlag;
        EntryResponse response;
    };
    const AppEntry user = AppEntry::launch(LaunchSource::user);
    const AppEntry login = AppEntry::launch(LaunchSource::loginItem);
    const AppEntry unknown = AppEntry::launch(LaunchSource::unknown);
    const AppEntry reopen = AppEntry::reopen();
    const std::vector<Case> cases = {
        {user, false, false, {true, true}},      {user, true, false, {true, false}},
        {login, false, false, {false, false}},   {login, true, false, {false, false}},
        {login, false, true, {true, true}},      {login, true, true, {true, false}},
        {unknown, false, false, {false, false}}, {unknown, false, true, {true, true}},
        {reopen, false, false, {true, true}},    {reopen, true, false, {true, false}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const EntryResponse r = AppEntryPolicy::response(c.entry, c.trusted, c.preferencesFlag);
        // The case index in the message points at the failing row.
        EXPECT_EQ(r.showPreferences, c.response.showPreferences) << "case " << i;
        EXPECT_EQ(r.promptForPermission, c.response.promptForPermission) << "case " << i;
    }
}

// Equality looks at both the kind of entry and its source: two launches with different sources
// differ, and an unknown-source launch is not equal to a reopen.
TEST(AppEntryPolicy, EntriesCompareCaseAndSource) {
    EXPECT_EQ(AppEntry::launch(LaunchSource::user), AppEntry::launch(LaunchSource::user));
    EXPECT_NE(AppEntry::launch(LaunchSource::user), AppEntry::launch(LaunchSource::loginItem));
    EXPECT_NE(AppEntry::launch(LaunchSource::unknown), AppEntry::reopen());
    EXPECT_EQ(AppEntry::reopen(), AppEntry::reopen());
}

} // namespace
} // namespace trevlin
