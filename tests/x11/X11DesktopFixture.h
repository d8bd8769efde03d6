// A private Xvfb with a window manager (openbox unless a test asks for another), the X11 backend on it, a window tracker over the backend's ports
// and helpers to open windows with trevlin-x11client and wait for the desktop to settle.
#pragma once

#include "X11TestClient.h"
#include "platform/PosixProcesses.h"
#include "platform/RunLoopQueue.h"
#include "platform/sim/SimDesktop.h"
#include "platform/x11/X11Desktop.h"
#include "support/TestDesktop.h"
#include "tracking/WindowTracker.h"
#include "trevlin/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trevlin::testing {

class LinesLog final : public Log {
public:
    void write(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

/// Sets environment variables for a scope and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::initializer_list<std::pair<std::string, std::string>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class X11DesktopTest : public ::testing::Test {
protected:
    std::unique_ptr<TestDesktop> desktop;
    RunLoopQueue queue;
    LinesLog log;
    PosixProcesses processes;
    x11::NoHotKeyControl hotKeys;
    sim::SimDesktop unused; // the ports a tracker needs that are not about windows
    std::unique_ptr<x11::X11Desktop> x11;
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<WindowTracker> tracker;
    std::vector<std::unique_ptr<X11TestClient>> clients;

    /// The window manager the desktop runs.
    virtual std::string windowManager() const { return "openbox"; }

    void SetUp() override {
        TestDesktop::Options options;
        options.windowManager = windowManager();
        desktop = TestDesktop::start(options);
        if (!desktop) GTEST_SKIP() << "no X server: " << TestDesktop::lastError();
        // A window manager announces itself before it has set up its desktops and taken over
        // the windows; on a busy machine that takes seconds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!rootCardinal("_NET_NUMBER_OF_DESKTOPS") && std::chrono::steady_clock::now() < end)
            ::usleep(20000);
        ASSERT_TRUE(rootCardinal("_NET_NUMBER_OF_DESKTOPS"))
            << windowManager() << " did not finish starting";
    }
    void TearDown() override {
        tracker.reset();
        clients.clear();
        x11.reset();
    }

    std::filesystem::path applications() const {
        return desktop->home() / "applications";
    }
    /// The icon themes' folder the backend reads.
    std::filesystem::path icons() const { return desktop->home() / ".local/share/icons"; }
    /// Writes a .desktop file into the folder the backend reads.
    void desktopFile(const std::string& id, const std::string& body) {
        std::filesystem::create_directories(applications());
        std::ofstream(applications() / (id + ".desktop")) << body;
    }

    x11::X11Desktop& connect(Seconds quitGrace = 3.0) {
        x11::X11Desktop::Options options;
        options.display = desktop->display();
        options.applicationFolders = std::vector<std::filesystem::path>{applications()};
        options.iconFolders = x11::IconFolders{{icons()}, {}};
        options.quitGracePeriod = quitGrace;
        x11 = x11::X11Desktop::connect(queue, log, processes, hotKeys, options);
        EXPECT_TRUE(x11) << x11::X11Desktop::lastError();
        return *x11;
    }

    Platform platform() {
        return Platform{x11->accessibility(), x11->windowServer(), x11->workspace(),
                        unused.eventTap(),    queue,               processes,
                        x11->screens(),       x11->pointer(),      unused.keyboardLayout(),
                        log,                  unused.ownWindows()};
    }

    WindowTracker& startTracker(std::optional<std::filesystem::path> logFolder = std::nullopt) {
        if (!x11) connect();
        tracker = WindowTracker::create(platform(), defaults, logFolder);
        tracker->start();
        settle();
        return *tracker;
    }

    X11TestClient& client() {
        clients.push_back(std::make_unique<X11TestClient>(desktop->display()));
        EXPECT_NE(clients.back()->pid(), 0) << "trevlin-x11client did not start";
        return *clients.back();
    }

    /// Runs the queue until `done` holds or `seconds` pass; returns `done()`.
    bool waitUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            queue.runFor(0.02);
        }
        return true;
    }
    /// Lets the window manager and the backend catch up.
    void settle(double seconds = 0.3) { queue.runFor(seconds); }

    std::vector<SwitcherItem> snapshot() { return tracker->snapshot(); }

    static const SwitcherItem* find(const std::vector<SwitcherItem>& items, std::uint32_t window) {
        for (const auto& item : items)
            if (item.windowID == window) return &item;
        return nullptr;
    }
    /// Window ids of the snapshot, most recently used first.
    static std::vector<std::uint32_t> recent(std::vector<SwitcherItem> items) {
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return a.lastUsed > b.lastUsed; });
        std::vector<std::uint32_t> out;
        for (const auto& item : items)
            if (item.windowID) out.push_back(*item.windowID);
        return out;
    }

    std::optional<std::uint32_t> rootCardinal(const char* property);
    xcb_window_t activeWindow() { return rootCardinal("_NET_ACTIVE_WINDOW").value_or(0); }
    std::optional<std::uint32_t> currentDesktop() { return rootCardinal("_NET_CURRENT_DESKTOP"); }
    bool isIconic(xcb_window_t window);
};

/// The same tests under every window manager the desktop can run.
class X11EveryWindowManagerTest : public X11DesktopTest,
                                  public ::testing::WithParamInterface<const char*> {
protected:
    std::string windowManager() const override { return GetParam(); }
};

inline std::optional<std::uint32_t> X11DesktopTest::rootCardinal(const char* property) {
    xcb_connection_t* c = xcb_connect(desktop->display().c_str(), nullptr);
    std::optional<std::uint32_t> value;
    auto* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(property)), property),
        nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (atom) {
        auto* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_ANY, 0, 1), nullptr);
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
            value = *static_cast<std::uint32_t*>(xcb_get_property_value(r));
        std::free(r);
    }
    std::free(atom);
    xcb_disconnect(c);
    return value;
}

inline bool X11DesktopTest::isIconic(xcb_window_t window) {
    const x11::ClientWindow* w = x11->session().client(window);
    return w && w->isIconic();
}

} // namespace trevlin::testing
