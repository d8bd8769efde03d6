// The test desktop itself: a private Xvfb with openbox comes up, answers, and goes away.
#include "support/TestDesktop.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace trevlin::testing {
namespace {

TEST(TestDesktop, StartsAPrivateServerWithAWindowManagerAndStopsIt) {
    std::string display;
    {
        auto desktop = TestDesktop::start();
        if (!desktop) GTEST_SKIP() << "no X server: " << TestDesktop::lastError();
        display = desktop->display();
        EXPECT_GT(desktop->windowManagerPid(), 0);
        xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
        EXPECT_EQ(xcb_connection_has_error(c), 0);
        xcb_disconnect(c);
        EXPECT_TRUE(std::filesystem::is_directory(desktop->home()));
    }
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    EXPECT_NE(xcb_connection_has_error(c), 0) << "the server outlived its desktop";
    xcb_disconnect(c);
}

} // namespace
} // namespace trevlin::testing
