// The test desktop itself: a private Xvfb with each window manager comes up, answers, and goes
// away.
#include "support/TestDesktop.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace trevlin::testing {
namespace {

class TestDesktopWithWindowManager : public ::testing::TestWithParam<const char*> {};

TEST_P(TestDesktopWithWindowManager, StartsAPrivateServerWithTheWindowManagerAndStopsIt) {
    // A connection kept across the desktop's end must be cut by its server going away. (Connecting
    // afresh would prove nothing: a test running beside this one may take the display number.)
    xcb_connection_t* c = nullptr;
    {
        TestDesktop::Options options;
        options.windowManager = GetParam();
        auto desktop = TestDesktop::start(options);
        if (!desktop) GTEST_SKIP() << "no X server: " << TestDesktop::lastError();
        EXPECT_GT(desktop->windowManagerPid(), 0);
        c = xcb_connect(desktop->display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(c), 0);
        EXPECT_TRUE(std::filesystem::is_directory(desktop->home()));
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    EXPECT_NE(xcb_connection_has_error(c), 0) << "the server outlived its desktop";
    xcb_disconnect(c);
}

INSTANTIATE_TEST_SUITE_P(, TestDesktopWithWindowManager, ::testing::Values("openbox", "xfwm4"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace trevlin::testing
