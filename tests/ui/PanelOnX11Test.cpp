// The panel on a real X server with a window manager: shown over the window the user is in, it
// is an override-redirect window that is mapped and on top, and the keyboard focus stays with
// that window while it shows and after it hides.
//
// Qt allows one application object per process and the other UI tests use the offscreen
// platform, so the test runs itself again as a child on a private Xvfb with openbox.
#include "UiApplication.h"
#include "panel/PanelController.h"
#include "platform/sim/SimDesktop.h"
#include "support/TestDesktop.h"
#include "ui/QtPanelWindow.h"

#include <QDeadlineTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace trevlin::ui {
namespace {

void runFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

xcb_window_t inputFocus(xcb_connection_t* c) {
    auto* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
}

TEST(PanelOnX11, TheChildShowsThePanelWithoutTakingTheFocus) {
    if (!std::getenv(testing::realXVariable)) GTEST_SKIP() << "runs as the child of the test below";
    testing::uiApplication();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    // The window the user is in.
    QWidget editor;
    editor.setWindowTitle(QStringLiteral("Editor"));
    editor.resize(500, 300);
    editor.show();
    editor.activateWindow();
    QDeadlineTimer deadline(10000);
    while (QGuiApplication::focusWindow() != editor.windowHandle() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(QGuiApplication::focusWindow(), editor.windowHandle()) << "the editor never got focus";

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const auto editorWindow = static_cast<xcb_window_t>(editor.winId());
    runFor(200);
    const xcb_window_t focusBefore = inputFocus(c);

    sim::SimDesktop desktop;
    QtPanelWindow panel;
    PanelController controller(desktop.platform(), panel);
    std::vector<SwitcherItem> items;
    for (int i = 0; i < 5; ++i) {
        SwitcherItem::Fields f;
        f.windowID = static_cast<std::uint32_t>(i + 1);
        f.pid = i + 1;
        f.appName = "App";
        f.title = "Window " + std::to_string(i);
        items.emplace_back(f);
    }
    controller.model().setItems(std::move(items));
    controller.show(Settings{});
    runFor(300);

    const auto panelWindow = static_cast<xcb_window_t>(panel.winId());
    auto* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, panelWindow), nullptr);
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->override_redirect, 1) << "the window manager would manage the panel";
    EXPECT_EQ(attributes->map_state, XCB_MAP_STATE_VIEWABLE);
    std::free(attributes);
    EXPECT_GT(panel.paintCount(), 0u);
    EXPECT_EQ(inputFocus(c), focusBefore) << "the panel took the keyboard focus";
    EXPECT_EQ(QGuiApplication::focusWindow(), editor.windowHandle());
    (void)editorWindow;

    controller.orderOut();
    runFor(200);
    EXPECT_EQ(inputFocus(c), focusBefore);
    xcb_disconnect(c);
}

TEST(PanelOnX11, ShownOverAFocusedWindowItLeavesTheFocusThere) {
    if (std::getenv(testing::realXVariable)) GTEST_SKIP() << "this is the child";
    auto desktop = trevlin::testing::TestDesktop::start({.windowManager = "openbox"});
    if (!desktop) GTEST_SKIP() << trevlin::testing::TestDesktop::lastError();
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    const pid_t child =
        desktop->spawn({self, "--gtest_filter=PanelOnX11.TheChildShowsThePanelWithoutTakingTheFocus"},
                       {{testing::realXVariable, "1"}}, desktop->home() / "child.log");
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (desktop->isRunning(child) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // isRunning reaped it; the child's verdict is in its log.
    std::ifstream log(desktop->home() / "child.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("[  PASSED  ] 1 test"), std::string::npos) << text.str();
}

} // namespace
} // namespace trevlin::ui
