// The window tracker on a real X server: Xvfb with openbox (and the main paths with xfwm4 too),
// apps played by trevlin-x11client.
#include "PngFile.h"
#include "X11DesktopFixture.h"
#include "XSettingsData.h"

#include "tracking/WindowDump.h"
#include "trevlin/SettingKeys.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

namespace trevlin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs the window tracker against a real X server with real client processes. Each test starts
// trevlin-x11client processes through client(), opens windows with option strings, then starts the
// tracker or connects. Because every change reaches the tracker through X events, the tests then
// poll snapshots with waitUntil. X11EveryWindowManagerTest tests run once per window manager in
// the instantiation, and X11DesktopTest tests run under one fixture. SettingsDaemon owns the
// XSETTINGS selection on its own connection, so the reduced-motion test can publish and withdraw
// settings. In option strings a space is written as \s.
TEST_P(X11EveryWindowManagerTest, SnapshotFollowsRealFocusChangesInMostRecentlyUsedOrder) {
    auto& editor = client();
    auto& viewer = client();
    const auto e1 = editor.open("e1", "title=Editor\\sone");
    const auto e2 = editor.open("e2", "title=Editor\\stwo");
    const auto v1 = viewer.open("v1", "title=Viewer");
    startTracker();
    // Windows appear in snapshots only after the tracker has read them, so the test polls instead
    // of asserting at once.
    ASSERT_TRUE(waitUntil([&] {
        const auto items = snapshot();
        return find(items, e1) && find(items, e2) && find(items, v1);
    }));

    // Real focus changes, as a taskbar makes them: v1, then e1, then e2's app-mate e2.
    for (auto [who, name, id] : {std::tuple{&viewer, "v1", v1}, std::tuple{&editor, "e1", e1},
                                 std::tuple{&editor, "e2", e2}}) {
        // The process that owns the window asks for the activation, not the tracker.
        who->send(std::string("activate ") + name);
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == id; })) << name;
        // A short pause after each change keeps the three focus events apart, so their order in
        // the recent list is the order they happened.
        settle(0.1);
    }
    auto items = snapshot();
    // Most recent first, the reverse of the activation order v1, e1, e2.
    EXPECT_THAT(recent(items), ElementsAre(e2, e1, v1));
    EXPECT_EQ(find(items, e2)->title, "Editor two");
    EXPECT_EQ(find(items, e1)->pid, editor.pid()) << "grouped by _NET_WM_PID";
    EXPECT_EQ(find(items, v1)->pid, viewer.pid());
    // e2 has focus, so its app is the active one, and v1 belongs to the other process.
    EXPECT_TRUE(find(items, e2)->isActiveApp);
    EXPECT_FALSE(find(items, v1)->isActiveApp);
    // Windows of one app share that app's place in the app order.
    EXPECT_EQ(find(items, e1)->appOrder, find(items, e2)->appOrder);

    // A title change arrives by notification.
    editor.send("title e1 Renamed\\sdocument");
    // Each poll takes a fresh snapshot, and e1 must stay listed while its title changes.
    EXPECT_TRUE(waitUntil([&] { return find(snapshot(), e1)->title == "Renamed document"; }));
}

TEST_P(X11EveryWindowManagerTest, ListsWindowsOnOtherDesktopsMinimizedAndOfAppsWithOrWithoutDesktopFiles) {
    // StartupWMClass matches the class half of the canvas window's class=paint,PaintStudio option,
    // which is how this desktop file is found.
    desktopFile("org.example.Paint", "[Desktop Entry]\nType=Application\nName=Paint Studio\n"
                                     "Exec=paint %F\nStartupWMClass=PaintStudio\nIcon=paint\n");
    auto& paint = client();
    auto& plain = client();
    const auto canvas = paint.open("canvas", "class=paint,PaintStudio");
    // Five windows share plain's process and class, and each differs in one property that decides
    // whether and how it is listed.
    const auto away = plain.open("away", "class=plain,PlainTool desktop=2");
    const auto docked = plain.open("docked", "class=plain,PlainTool minimized");
    const auto tiny = plain.open("tiny", "class=plain,PlainTool size=40x20");
    const auto tip = plain.open("tip", "class=plain,PlainTool type=tooltip");
    const auto skipped = plain.open("skipped", "class=plain,PlainTool state=skip_taskbar");
    startTracker();
    // Waits for the window on another desktop and the minimized one, then reads everything from a
    // single snapshot.
    ASSERT_TRUE(waitUntil([&] { return find(snapshot(), docked) && find(snapshot(), away); }));

    const auto items = snapshot();
    EXPECT_EQ(find(items, canvas)->appName, "Paint Studio");
    EXPECT_EQ(find(items, canvas)->appID, "org.example.Paint") << "the desktop file id";
    EXPECT_EQ(find(items, away)->appName, "PlainTool") << "no desktop file: WM_CLASS";
    EXPECT_EQ(find(items, away)->appID, "PlainTool");
    // desktop=2 is not the current desktop, so the window is not on a visible space.
    EXPECT_FALSE(find(items, away)->isOnVisibleSpace);
    EXPECT_TRUE(find(items, canvas)->isOnVisibleSpace);
    EXPECT_TRUE(find(items, docked)->isMinimized);
    EXPECT_FALSE(find(items, away)->isMinimized);
    EXPECT_EQ(find(items, tiny), nullptr) << "too small";
    EXPECT_EQ(find(items, tip), nullptr) << "tooltips are not windows one switches to";
    EXPECT_EQ(find(items, skipped), nullptr) << "kept off the taskbar";

    // The app's window list spans every desktop.
    auto& access = x11->accessibility();
    // Accessibility lists all five of plain's windows, including tiny, tip and skipped, which the
    // snapshot leaves out.
    auto windows = access.elements(access.applicationElement(plain.pid()), ax::windows);
    ASSERT_TRUE(windows);
    EXPECT_EQ(windows->size(), 5u);
}

TEST_P(X11EveryWindowManagerTest, ActivationReachesOtherDesktopsMinimizedWindowsAndOtherApps) {
    auto& one = client();
    auto& two = client();
    const auto here = one.open("here");
    const auto away = one.open("away", "desktop=2");
    const auto docked = two.open("docked", "minimized");
    const auto other = two.open("other");
    startTracker();
    ASSERT_TRUE(waitUntil([&] { return find(snapshot(), away) && find(snapshot(), docked); }));
    // The cases below assume the view starts on desktop 0.
    ASSERT_EQ(currentDesktop(), 0u);

    struct Case {
        const char* what;
        std::uint32_t window;
        std::uint32_t desktopAfter;
    };
    // The order matters. After the first case moves to desktop 2, activating the minimized window
    // must bring the view back to desktop 0, and the last case returns focus to the first app.
    for (const Case& c : {Case{"another desktop", away, 2}, Case{"minimized", docked, 0},
                          Case{"another app", other, 0}, Case{"back here", here, 0}}) {
        SCOPED_TRACE(c.what);
        // A copy of the item, taken before the action changes the snapshot.
        const SwitcherItem item = *find(snapshot(), c.window);
        tracker->activate(item);
        EXPECT_TRUE(waitUntil([&] { return activeWindow() == c.window; }))
            << "active " << activeWindow();
        EXPECT_EQ(currentDesktop(), c.desktopAfter);
        // Activation must also undo minimization, which the minimized case checks.
        EXPECT_FALSE(isIconic(c.window));
        settle(0.1);
        // The activated window must lead the recent list right after the short pause.
        EXPECT_EQ(recent(snapshot()).front(), c.window) << "the most recent at once";
    }
    EXPECT_FALSE(find(snapshot(), docked)->isMinimized);
}

TEST_P(X11EveryWindowManagerTest, PanelActionsActOnTheRightWindows) {
    auto& app = client();
    auto& bystander = client();
    const auto keep = app.open("keep");
    const auto closing = app.open("closing");
    const auto other = bystander.open("other");
    startTracker();
    // Three windows: two of app and one of bystander.
    ASSERT_TRUE(waitUntil([&] { return snapshot().size() == 3; }));

    tracker->close(*find(snapshot(), closing));
    EXPECT_TRUE(waitUntil([&] { return find(snapshot(), closing) == nullptr; }));
    // The sync round trip makes the test client read every line printed before its answer, which
    // is where it collects the closed lines.
    app.send("sync");
    EXPECT_THAT(app.closed(), ElementsAre("closing"));

    tracker->toggleMinimized(*find(snapshot(), keep));
    // While the window manager works, the window may be missing from a snapshot for a moment.
    EXPECT_TRUE(waitUntil([&] {
        const auto items = snapshot();
        const SwitcherItem* item = find(items, keep);
        return item && item->isMinimized;
    }));
    // Minimizing keep must leave the other app's window alone.
    EXPECT_FALSE(isIconic(other));
    // Toggling again restores the window.
    tracker->toggleMinimized(*find(snapshot(), keep));
    EXPECT_TRUE(waitUntil([&] {
        const auto items = snapshot();
        const SwitcherItem* item = find(items, keep);
        return item && !item->isMinimized;
    }));

    // Hide: every window minimized by us, reported as a hidden app rather than minimized
    // windows; showing it brings them back.
    tracker->toggleHidden(*find(snapshot(), keep));
    EXPECT_TRUE(waitUntil([&] { return isIconic(keep); }));
    // This copy is reused to show the app again, so the toggle gets the hidden state it reported.
    auto hidden = *find(snapshot(), keep);
    EXPECT_TRUE(hidden.isAppHidden);
    EXPECT_FALSE(hidden.isMinimized);
    // Hiding one app leaves the bystander's app shown.
    EXPECT_FALSE(find(snapshot(), other)->isAppHidden);
    tracker->toggleHidden(hidden);
    EXPECT_TRUE(waitUntil([&] { return !isIconic(keep); }));
    EXPECT_FALSE(find(snapshot(), keep)->isAppHidden);
}

TEST_P(X11EveryWindowManagerTest, QuitClosesEveryWindowThenEndsALingeringProcessButNeverOneStillAsking) {
    // The 1.0 s grace is how long a process that closed its windows but still runs is given before
    // it is ended.
    connect(/*quitGrace=*/1.0);
    auto& lingering = client(); // closes its windows but keeps running
    auto& asking = client();    // keeps a window open ("save changes?")
    lingering.open("a");
    lingering.open("b");
    const auto stubborn = asking.open("stubborn", "refuse-close");
    startTracker();
    ASSERT_TRUE(waitUntil([&] { return snapshot().size() == 3; }));

    tracker->quit(*find(snapshot(), stubborn));
    // One item of lingering's two windows is enough to quit the whole process.
    for (const auto& item : snapshot())
        if (item.pid == lingering.pid()) {
            tracker->quit(item);
            break;
        }
    EXPECT_TRUE(waitUntil([&] { return !lingering.isRunning(); }));
    // The process was ended with SIGTERM, not killed outright.
    EXPECT_EQ(lingering.exitSignal(), SIGTERM);
    // 1.5 s is longer than the 1.0 s grace, so a signal to asking would already have arrived.
    settle(1.5);
    EXPECT_TRUE(asking.isRunning()) << "a process still showing a window gets no signal";
    EXPECT_NE(find(snapshot(), stubborn), nullptr);
}

// The name generator uses the window manager's name as the test-name suffix, so a failure says
// which manager was running.
INSTANTIATE_TEST_SUITE_P(, X11EveryWindowManagerTest, ::testing::Values("openbox", "xfwm4"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(X11DesktopTest, OddPropertiesAreNoInformationAndNothingBreaks) {
    auto& odd = client();
    // Each window carries one odd property: a Latin-1 WM_NAME, invalid UTF-8 in the title, a huge
    // title set by bigtitle, a zero pid, or a foreign client machine.
    const auto latin = odd.open("latin", "wmname=Caf\\xe9");
    const auto invalid = odd.open("invalid", "title=ok\\xff\\xc0\\x80end");
    const auto huge = odd.open("huge");
    odd.send("bigtitle huge 1000000");
    const auto pidless = odd.open("pidless", "pid=0 class=nopid,NoPid");
    const auto remote = odd.open("remote", "machine=elsewhere.example class=far,Far");
    // _NET_WM_DESKTOP as an 8-bit STRING and _NET_WM_STATE as 16-bit CARDINAL, neither in the
    // 32-bit shape EWMH gives them.
    odd.send("prop invalid _NET_WM_DESKTOP STRING 8 41");
    odd.send("prop invalid _NET_WM_STATE CARDINAL 16 0100");
    // This window claims the test process's own pid.
    const auto ours = odd.open("ours", "pid=" + std::to_string(::getpid()));
    startTracker();
    ASSERT_TRUE(waitUntil([&] { return find(snapshot(), remote) && find(snapshot(), huge); }));

    const auto items = snapshot();
    // The Latin-1 name comes back as UTF-8.
    EXPECT_EQ(find(items, latin)->title, "Caf\xC3\xA9");
    // Three replacement characters: one for the \xff byte and one for each byte of the overlong
    // pair, as in the text-reader test.
    EXPECT_EQ(find(items, invalid)->title, "ok\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "end");
    // The title stays bounded even when it is huge.
    EXPECT_LE(find(items, huge)->title.size(), 4096u);
    EXPECT_LT(find(items, pidless)->pid, 0) << "a stand-in, never a real process";
    EXPECT_LT(find(items, remote)->pid, 0) << "a pid of another machine names no process here";
    EXPECT_EQ(find(items, ours), nullptr) << "Trevlin's own windows are never listed";
    // Icon sizes that lie: a 1000×1000 image claimed, one pixel given. Set last: the window
    // manager reads icons too, and its fate is not what this test is about.
    odd.send("prop latin _NET_WM_ICON CARDINAL 32 e8030000e8030000ff000000");
    odd.send("sync");
    // The lie is passed over (openbox gives icon-less windows its own, so another may answer).
    auto icon = x11->workspace().icon(odd.pid());
    // The icon is looked up by process. It must be absent or consistent: at most 128 wide, with
    // exactly width×height pixels.
    EXPECT_TRUE(!icon || (icon->width <= 128 && icon->argb.size() ==
                                                    std::size_t(icon->width * icon->height)));
}

TEST_F(X11DesktopTest, AnotherClientsServerGrabNeverHoldsUpASnapshotOrAnAction) {
    auto& grabber = client();
    auto& app = client();
    const auto held = grabber.open("held", "title=Before");
    const auto other = app.open("other");
    startTracker();
    ASSERT_TRUE(waitUntil([&] { return find(snapshot(), held) && find(snapshot(), other); }));

    const auto start = std::chrono::steady_clock::now();
    // send returns 0 here because the answer is a bare "ok" with no window id, and lastAnswer
    // shows the grab succeeded.
    ASSERT_EQ(grabber.send("grab 2"), 0u);
    ASSERT_EQ(grabber.lastAnswer(), "ok");
    grabber.send("title held During\\sthe\\sgrab"); // the grabbing client is still served
    settle(0.1); // its notification reaches us; reading the new title cannot be answered yet
    // This snapshot is taken while the grab still holds the server.
    const auto items = snapshot();
    ASSERT_NE(find(items, other), nullptr) << "what was known before the grab is still listed";
    tracker->activate(*find(items, other));
    snapshot();
    // Covers the grab request, the title change, a snapshot, an activation and another snapshot.
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited.count(), 1.5) << "the main thread waited for the grab to end";
    // Both windows are still listed, held as it was known before the grab.
    EXPECT_EQ(items.size(), 2u);

    // Once the grab ends, what changed meanwhile is read, and the activation took effect.
    EXPECT_TRUE(waitUntil([&] {
        const auto now = snapshot();
        const SwitcherItem* item = find(now, held);
        return item && item->title == "During the grab";
    }));
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == other; }));
}

TEST_F(X11DesktopTest, AnAppWithADesktopFileShowsItsThemeIconElseItsWindowIcon) {
    desktopFile("org.example.Paint", "[Desktop Entry]\nType=Application\nName=Paint Studio\n"
                                     "Exec=paint\nStartupWMClass=PaintStudio\n"
                                     "Icon=org.example.Paint\n");
    // A 64×64 theme icon filled with one colour. The pixel check at the end shows that this file,
    // not a window icon, was used.
    ASSERT_TRUE(writePng(icons() / "hicolor/64x64/apps/org.example.Paint.png", 64, 64,
                         0xFF3366CCu));
    // The desktop file names an icon no theme provides, so the window's own icon must be used
    // instead.
    desktopFile("org.example.Broken", "[Desktop Entry]\nType=Application\nName=Broken\n"
                                      "Exec=broken\nStartupWMClass=Broken\nIcon=no-such-icon\n");
    auto& paint = client();
    auto& broken = client();
    auto& plain = client();
    paint.open("canvas", "class=paint,PaintStudio icon=16x16");
    broken.open("w", "class=broken,Broken icon=32x32");
    plain.open("w", "class=plain,PlainTool icon=16x16,48x48");
    connect();
    // Waits until the session knows all three processes as apps before asking for icons.
    ASSERT_TRUE(waitUntil([&] {
        return x11->session().app(paint.pid()) && x11->session().app(broken.pid()) &&
               x11->session().app(plain.pid());
    }));

    struct Case {
        const char* what;
        pid_t pid;
        int width;
    };
    // For paint, the theme's 64 beats the window's 16. The broken app falls back to its only
    // window icon, 32×32, and plain picks 48 from its 16 and 48.
    for (const Case& c : {Case{"the theme's icon", paint.pid(), 64},
                          Case{"a named icon not found: the window's", broken.pid(), 32},
                          Case{"no desktop file: the window's", plain.pid(), 48}}) {
        auto icon = x11->workspace().icon(c.pid);
        ASSERT_TRUE(icon) << c.what;
        EXPECT_EQ(icon->width, c.width) << c.what;
        EXPECT_EQ(icon->argb.size(), std::size_t(icon->width * icon->height)) << c.what;
    }
    EXPECT_EQ(x11->workspace().icon(paint.pid())->argb.front(), 0xFF3366CCu);
}

// A settings daemon of the test's own: owns the XSETTINGS selection and publishes settings.
class SettingsDaemon {
public:
    // A separate connection, so the daemon is a client of its own. A 1×1 input-only window at
    // -1,-1 owns the selection and carries the settings property.
    explicit SettingsDaemon(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        settings_ = atom("_XSETTINGS_SETTINGS");
        // Owning _XSETTINGS_S0 is how readers find this window for screen 0.
        xcb_set_selection_owner(c_, window_, atom("_XSETTINGS_S0"), XCB_CURRENT_TIME);
        xcb_flush(c_);
    }
    ~SettingsDaemon() { xcb_disconnect(c_); }
    void publish(const std::vector<XSetting>& settings) {
        const auto bytes = xsettingsBytes(settings);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, settings_, settings_, 8,
                            static_cast<std::uint32_t>(bytes.size()), bytes.data());
        // GetInputFocus is a round trip whose reply comes only after the server has handled the
        // property change sent before it. publish therefore returns once the new settings are on
        // the server.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    /// The daemon ends: its window goes with its connection.
    void quit() {
        // Destroying the owner window also ends its ownership of the selection.
        xcb_destroy_window(c_, window_);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

private:
    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        // A missing reply gives XCB_ATOM_NONE.
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }
    xcb_connection_t* c_;
    xcb_window_t window_ = 0;
    xcb_atom_t settings_ = 0;
};

TEST_F(X11DesktopTest, ReducedMotionFollowsTheSettingsDaemonThenGnomesSetting) {
    // GNOME's setting in a private keyfile, so the user's own never leaks in.
    const auto config = desktop->home() / ".config";
    // ScopedEnvironment sets these for this test, and the gsettings child processes below inherit
    // them.
    ScopedEnvironment env{{"GSETTINGS_BACKEND", "keyfile"},
                          {"XDG_CONFIG_HOME", config.string()}};
    auto gnome = [&](bool animations) {
        const std::string command = "gsettings set org.gnome.desktop.interface enable-animations " +
                                    std::string(animations ? "true" : "false");
        return std::system(command.c_str()) == 0;
    };
    // Setting false first checks that gsettings works and also sets the value expected once the
    // daemon is gone.
    const bool haveGnome = gnome(false);

    SettingsDaemon daemon(desktop->display());
    daemon.publish({{"Gtk/ThemeName", std::string("Adwaita")}, {"Net/EnableAnimations", 1}});
    auto& workspace = connect().workspace();
    EXPECT_FALSE(workspace.reduceMotion()) << "the daemon asks for animations";
    daemon.publish({{"Net/EnableAnimations", 0}});
    // Turning animations off in the daemon must reach the workspace through a change notification.
    EXPECT_TRUE(waitUntil([&] { return workspace.reduceMotion(); }));

    daemon.publish({{"Net/EnableAnimations", 1}});
    EXPECT_TRUE(waitUntil([&] { return !workspace.reduceMotion(); })) << "the daemon wins";

    daemon.quit();
    // Without gsettings nothing is left to read once the daemon has gone, so motion stays on.
    if (!haveGnome) {
        settle(0.5);
        EXPECT_FALSE(workspace.reduceMotion()) << "motion by default";
        GTEST_SKIP() << "gsettings or GNOME's interface schema is missing";
    }
    // Without a daemon, GNOME's setting counts, and its changes arrive (once the monitor is up).
    EXPECT_TRUE(waitUntil([&] { return workspace.reduceMotion(); }));
    settle(1.5);
    ASSERT_TRUE(gnome(true));
    // The second argument gives this wait a longer limit than the default.
    EXPECT_TRUE(waitUntil([&] { return !workspace.reduceMotion(); }, 20));
}

TEST_F(X11DesktopTest, IconsPickTheLargestFittingImage) {
    auto& app = client();
    // 48 is the largest of the three sizes, so 48×48 = 2304 pixels come back.
    app.open("w", "icon=16x16,48x48,32x32");
    connect();
    ASSERT_TRUE(waitUntil([&] { return x11->session().app(app.pid()) != nullptr; }));
    auto icon = x11->workspace().icon(app.pid());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 48);
    EXPECT_EQ(icon->argb.size(), 48u * 48u);
}

TEST_F(X11DesktopTest, AClientThatDiesMidSnapshotIsDroppedWithoutHarm) {
    auto& doomed = client();
    auto& survivor = client();
    // Twenty windows from one process, plus survivor's one, make the 21 waited for below.
    for (int i = 0; i < 20; ++i)
        doomed.open("d" + std::to_string(i));
    const auto stays = survivor.open("stays");
    startTracker();
    ASSERT_TRUE(waitUntil([&] { return snapshot().size() == 21; }));

    // SIGKILL gives the client no chance to close its windows, so they vanish only as its
    // connection is torn down.
    doomed.crash();
    for (int i = 0; i < 20; ++i)
        snapshot(); // while the server and the window manager tear its windows down
    // Only survivor's window remains.
    EXPECT_TRUE(waitUntil([&] { return snapshot().size() == 1; }));
    EXPECT_NE(find(snapshot(), stays), nullptr);
    // The dead process also leaves the tracker's apps, not only its windows.
    EXPECT_FALSE(tracker->apps().contains(doomed.pid()));
}

TEST_F(X11DesktopTest, DumpDescribesTheRealDesktop) {
    auto& app = client();
    const auto shown = app.open("shown", "title=Shown\\swindow class=dump,DumpApp");
    const auto away = app.open("away", "class=dump,DumpApp desktop=1");
    // The dump setting is written before the tracker starts with the folder it writes into.
    SettingKeys::debugWindowDump.write(*defaults, true);
    const auto folder = desktop->home() / "state" / "Trevlin";
    startTracker(folder);
    ASSERT_TRUE(waitUntil([&] { return find(snapshot(), away) != nullptr; }));

    std::ifstream in(folder / WindowDump::fileName);
    std::stringstream text;
    text << in.rdbuf();
    const std::string dump = text.str();
    // Spaces count from 1: desktop 0 is space 1, and away, on desktop 1, appears below as space 2.
    EXPECT_THAT(dump, HasSubstr("visible spaces: [1]\n"));
    EXPECT_THAT(dump, HasSubstr("APP pid=" + std::to_string(app.pid()) + " DumpApp \"DumpApp\""));
    EXPECT_THAT(dump, HasSubstr("  win " + std::to_string(shown) +
                                " role=AXWindow subrole=AXStandardWindow title=\"Shown window\""));
    EXPECT_THAT(dump, HasSubstr("spaces=[2] onVisibleSpace=false registered=true admitted=yes"));
}

TEST_F(X11DesktopTest, PortsDescribeDesktopsScreensAndThePointer) {
    connect();
    // Until openbox has published its client list, reading it fails (and says so).
    waitUntil([&] {
        auto d = x11->windowServer().displaySpaces();
        return x11->windowServer().windowList() && !d.empty() && d[0].currentSpace;
    });
    auto displays = x11->windowServer().displaySpaces();
    ASSERT_EQ(displays.size(), 1u);
    // Desktop 0 is space 1.
    EXPECT_EQ(displays[0].currentSpace, SpaceId{1});
    EXPECT_GE(displays[0].spaces.size(), 2u) << "openbox starts with several desktops";
    auto screens = x11->screens().screens();
    ASSERT_FALSE(screens.empty());
    // The frame is the whole 1280×800 screen at the origin.
    EXPECT_EQ(screens[0].frame, (Rect{{0, 0}, {1280, 800}}));
    const Point p = x11->pointer().location();
    EXPECT_TRUE(p.x >= 0 && p.x <= 1280 && p.y >= 0 && p.y <= 800);
    auto list = x11->windowServer().windowList();
    ASSERT_TRUE(list.has_value()) << "an empty desktop is an empty list, not a failed read";
    // This test opens no client windows.
    EXPECT_TRUE(list->empty());
}

} // namespace
} // namespace trevlin::testing
