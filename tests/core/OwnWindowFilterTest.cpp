/*
 * Checks which of the app's own windows isSwitchable accepts. A window needs a title, normal
 * level, no panel role and the ability to become key. It must also be either visible or minimized,
 * so a closed window is left out.
 */
#include "trevlin/OwnWindowFilter.h"

#include <gtest/gtest.h>

using trevlin::OwnWindowFilter::isSwitchable;
using Window = trevlin::OwnWindowFilter::Window;

TEST(OwnWindowFilter, ListsOnlyOrdinaryTitledWindowsThatCanBecomeKey) {
    // The baseline is visible, titled, at normal level, not a panel and able to become key; each
    // case flips only the fields its lambda names.
    const Window preferences{true, false, true, false, true, true};
    struct Case {
        const char* what;
        Window window;
        bool listed;
    };
    auto with = [&](auto change) {
        Window w = preferences;
        change(w);
        return w;
    };
    const Case cases[] = {
        {"visible preferences window", preferences, true},
        {"minimized", with([](Window& w) {
             w.isVisible = false;
             w.isMiniaturized = true;
         }),
         true},
        {"closed (neither visible nor minimized)", with([](Window& w) { w.isVisible = false; }),
         false},
        {"untitled", with([](Window& w) { w.isTitled = false; }), false},
        {"panel", with([](Window& w) { w.isPanel = true; }), false},
        {"above normal level", with([](Window& w) { w.isNormalLevel = false; }), false},
        {"minimized but cannot become key", with([](Window& w) {
             w.isVisible = false;
             w.isMiniaturized = true;
             w.canBecomeKey = false;
         }),
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSwitchable(c.window), c.listed) << c.what;
}
