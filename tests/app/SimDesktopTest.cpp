// The rest of the simulated desktop: Trevlin's own windows, screens, processes, the log, and a
// desktop driven by an outside queue.
#include "platform/sim/SimDesktop.h"

#include "platform/RunLoopQueue.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trevlin::sim {
namespace {

// Closing one of Trevlin's own windows only orders it out, and makeKeyAndOrderFront brings it back
// as key. becameKey subscribers hear of this only when the queue settles, not during the call.
TEST(SimOwnWindows, ClosedOwnWindowsAreOrderedOutAndComeBackKey) {
    SimDesktop desktop;
    auto self = desktop.own();
    auto preferences = self.window("Trevlin Preferences");
    // The panel is on every space, untitled, not at normal level and unable to become key. The
    // refusal near the end depends on that last setting.
    auto panel = self.window("", {.spaces = std::vector<SpaceId>{},
                                  .titled = false,
                                  .panel = true,
                                  .normalLevel = false,
                                  .canBecomeKey = false});
    std::vector<OwnWindow> becameKey;
    desktop.ownWindows().subscribeBecameKey([&](const OwnWindow& w) { becameKey.push_back(w); });

    auto listed = desktop.ownWindows().windows();
    ASSERT_EQ(listed.size(), 2u);
    // The windows are listed in creation order, so index 0 is the preferences window, compared
    // field by field as a whole value.
    EXPECT_EQ(listed[0], (OwnWindow{preferences.number(), "Trevlin Preferences", true, false, true,
                                    false, true, true}));
    EXPECT_TRUE(listed[1].isPanel);

    EXPECT_TRUE(desktop.ownWindows().performClose(preferences.number()));
    EXPECT_TRUE(preferences.exists()) << "ordered out, not destroyed";
    EXPECT_FALSE(desktop.ownWindows().windows()[0].isVisible);
    // value_or(true) makes a missing onscreen value fail the check, just as a visible window
    // would.
    EXPECT_FALSE(desktop.windowServer().windowList()->back().isOnscreen.value_or(true));

    // Activate Trevlin, then bring the window back: it becomes key and subscribers hear of it.
    EXPECT_TRUE(desktop.workspace().activate(self.pid(), true));
    EXPECT_TRUE(desktop.ownWindows().makeKeyAndOrderFront(preferences.number()));
    EXPECT_TRUE(preferences.isKey());
    // The key change itself is immediate, but the subscriber callback waits for settle.
    EXPECT_TRUE(becameKey.empty());
    desktop.settle();
    ASSERT_EQ(becameKey.size(), 1u);
    EXPECT_EQ(becameKey[0].number, preferences.number());

    // A window that cannot become key is refused, and performClose refuses a window number that
    // belongs to another app.
    EXPECT_FALSE(desktop.ownWindows().makeKeyAndOrderFront(panel.number())) << "cannot become key";
    auto other = desktop.launch("Safari").window("GitHub");
    EXPECT_FALSE(desktop.ownWindows().performClose(other.number())) << "not ours";
}

// mainScreen follows the display of the key window and is nullopt until some window is key,
// whatever displays exist.
TEST(SimScreens, MainScreenIsTheOneWithTheKeyWindow) {
    SimDesktop desktop(
        {.displays = {
             {"Left", Rect{{0, 0}, {1440, 900}}, Rect{{0, 0}, {1440, 875}}, {1}, 1},
             {"Right", Rect{{1440, 0}, {1920, 1080}}, Rect{{1440, 0}, {1920, 1080}}, {2}, 2},
         }});
    auto& screens = desktop.screens();
    ASSERT_EQ(screens.screens().size(), 2u);
    EXPECT_EQ(screens.screens()[0].name, "Left");
    EXPECT_EQ(screens.mainScreen(), std::nullopt) << "no key window";

    auto safari = desktop.launch("Safari");
    // The display option indexes the displays list. This window lands on the second display and
    // takes that display's space, 2.
    auto right = safari.window("Right side", {.display = 1});
    auto left = safari.window("Left side", {.display = 0});
    right.focus();
    EXPECT_EQ(screens.mainScreen()->name, "Right");
    EXPECT_EQ(right.spaces(), (std::vector<SpaceId>{2}));
    left.focus();
    EXPECT_EQ(screens.mainScreen()->name, "Left");

    // The pointer location reads back exactly what movePointer set.
    desktop.movePointer({2000, 500});
    EXPECT_EQ(desktop.pointer().location(), (Point{2000, 500}));
}

// The ownPid option fixes the process's own pid. A child launch is recorded with its arguments,
// and endChild makes the child neither running nor alive.
TEST(SimProcesses, ChildrenLaunchAndEndAndForeignProcessesCanBeAliveOrNot) {
    SimDesktop desktop({.ownPid = 777});
    auto& processes = desktop.processes();
    EXPECT_EQ(processes.ownPid(), 777);
    EXPECT_TRUE(processes.isAlive(777));
    EXPECT_EQ(processes.executablePath(), "/Applications/Trevlin.app/Contents/MacOS/Trevlin");

    auto child = processes.launch("/bin/trevlin", {"--watchdog", "777"});
    ASSERT_TRUE(child);
    EXPECT_TRUE(processes.isChildRunning(*child));
    ASSERT_EQ(desktop.childLaunches().size(), 1u);
    EXPECT_EQ(desktop.childLaunches()[0].arguments,
              (std::vector<std::string>{"--watchdog", "777"}));
    desktop.endChild(*child);
    EXPECT_FALSE(processes.isChildRunning(*child));
    EXPECT_FALSE(processes.isAlive(*child));

    // After failChildLaunch, the next launch yields nullopt.
    desktop.failChildLaunch();
    EXPECT_EQ(processes.launch("/bin/trevlin", {}), std::nullopt);

    // A foreign pid is dead until setProcessAlive marks it alive. SIGTERM then succeeds and ends
    // it.
    EXPECT_FALSE(processes.isAlive(31337));
    desktop.setProcessAlive(31337, true);
    EXPECT_TRUE(processes.isAlive(31337));
    EXPECT_TRUE(processes.kill(31337, SIGTERM));
    EXPECT_FALSE(processes.isAlive(31337));

    auto safari = desktop.launch("Safari");
    // Signal 0 succeeds for a live app without ending it, while SIGKILL ends the app.
    EXPECT_TRUE(processes.kill(safari.pid(), 0));
    EXPECT_TRUE(safari.isRunning()) << "a null signal only asks";
    EXPECT_TRUE(processes.kill(safari.pid(), SIGKILL));
    EXPECT_FALSE(safari.isRunning());
}

// A message containing a newline is logged as a single line, with the newline turned into a space.
TEST(SimLog, EveryWriteIsOneLine) {
    SimDesktop desktop;
    desktop.log().write("Trevlin: update check failed: line one\nline two");
    EXPECT_EQ(desktop.logLines(),
              (std::vector<std::string>{"Trevlin: update check failed: line one line two"}));
}

// launch derives the identity from the name. "Safari Technology Preview" becomes bundle id
// "sim.safaritechnologypreview", lowercased with spaces dropped, a bundle under /Applications, and
// an executable in Contents/MacOS named after the app. A bare app has no bundle identifier,
// noLaunchDate leaves the launch date empty, and the icon's argb holds 256 entries.
TEST(SimDesktop, LaunchFillsInTheAppsIdentity) {
    SimDesktop desktop;
    auto safari = desktop.launch("Safari Technology Preview", {.launchDate = 5.0});
    auto tool = desktop.launch(
        "helper", {.bare = true, .policy = ActivationPolicy::accessory, .noLaunchDate = true});
    auto info = *desktop.workspace().application(safari.pid());
    EXPECT_EQ(info.bundleIdentifier, "sim.safaritechnologypreview");
    EXPECT_EQ(info.bundlePath, "/Applications/Safari Technology Preview.app");
    EXPECT_EQ(
        info.executablePath,
        "/Applications/Safari Technology Preview.app/Contents/MacOS/Safari Technology Preview");
    EXPECT_EQ(info.launchDate, 5.0);
    auto bare = *desktop.workspace().application(tool.pid());
    EXPECT_EQ(bare.bundleIdentifier, std::nullopt);
    EXPECT_EQ(bare.launchDate, std::nullopt);
    EXPECT_EQ(bare.activationPolicy, ActivationPolicy::accessory);
    EXPECT_EQ(desktop.workspace().icon(safari.pid())->argb.size(), 256u);
}

// With an outside queue, advance runs nothing because time belongs to the loop. A stop is posted
// behind the pending delivery, so run handles the delivery and then returns. The inner scope then
// destroys the desktop with a title change still queued, and the later run must drop it, leaving
// one name.
TEST(SimDesktop, RunsOnAnOutsideQueueAndDeliversThere) {
    RunLoopQueue loop;
    std::vector<std::string> notified;
    {
        SimDesktop desktop({.queue = &loop});
        auto safari = desktop.launch("Safari");
        auto window = safari.window("GitHub");
        auto observer = *desktop.accessibility().createObserver(
            safari.pid(), [&](Element, std::string_view name) { notified.emplace_back(name); });
        desktop.accessibility().addNotification(observer, window.element(), ax::titleChanged);
        window.setTitle("Issues");
        EXPECT_EQ(desktop.advance(10), 0u) << "time is the loop's, not the script's";
        loop.async([&] { loop.stop(); });
        loop.run();
        EXPECT_EQ(notified, (std::vector<std::string>{"AXTitleChanged"}));

        window.setTitle("Queued, then the desktop goes away");
    }
    loop.async([&] { loop.stop(); });
    loop.run(); // must not touch the destroyed desktop
    EXPECT_EQ(notified.size(), 1u);
}

} // namespace
} // namespace trevlin::sim
