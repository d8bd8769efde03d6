// The real trevlin program on a test desktop: a private Xvfb with openbox, a few real windows
// (opened by trevlin-x11client), optionally a tray host (trayer), and trevlin itself started as a
// process and waited for until it holds its keys. A test types with XTEST, reads which window is
// active, finds trevlin's own windows, and stops trevlin by its pid (politely or with SIGKILL).
#pragma once

#include "support/TestDesktop.h"

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevlin::testing {

// X keycodes of Xvfb's default keymap (U.S. layout, evdev).
namespace keycode {
inline constexpr std::uint8_t escape = 9, tab = 23, leftAlt = 64, leftControl = 37, returnKey = 36,
                              up = 111, down = 116, space = 65, leftShift = 50,
                              rightAlt = 108;
}

class RunningTrevlin {
public:
    struct Window {
        std::string name;
        std::string title;
    };
    struct Options {
        /// Opened in this order before trevlin starts, so the last is the active one.
        std::vector<Window> windows = {{"one", "Alpha notes"}, {"two", "Bravo mail"},
                                       {"three", "Charlie terminal"}};
        /// A tray host (trayer) for the status item.
        bool tray = false;
        /// The user's own openbox configuration (~/.config/openbox/rc.xml), written before
        /// openbox reads it; empty for the system's.
        std::string openboxRc;
        /// The stored preferences (a JSON object) trevlin starts with; empty for none.
        std::string settings;
        /// Added to trevlin's environment.
        std::map<std::string, std::string> environment;
    };

    /// Starts everything; null with `error` set when no X server could be started (a test then
    /// skips) or when trevlin never got ready (a test then fails with `error`).
    static std::unique_ptr<RunningTrevlin> start(const Options& options, std::string& error,
                                                 bool& noDisplay);
    ~RunningTrevlin();
    RunningTrevlin(const RunningTrevlin&) = delete;
    RunningTrevlin& operator=(const RunningTrevlin&) = delete;

    TestDesktop& desktop() { return *desktop_; }
    const std::string& display() const { return desktop_->display(); }
    static std::filesystem::path program();

    // trevlin itself.
    pid_t pid() const { return trevlin_; }
    /// Starts trevlin (again) and waits until it is ready: its log says so and it holds Alt-Tab.
    bool launch(std::string& error);
    /// Everything trevlin logged so far (its standard output and error).
    std::string log() const;
    /// SIGTERM, and its exit status (-1 when it did not end within `grace` seconds).
    int terminate(double grace = 10);
    /// SIGKILL, reaped at once, as a crash would end it.
    void kill();
    bool isRunning();
    /// The pids of its watchdog children (trevlin --watchdog <its pid>).
    std::vector<pid_t> watchdogs() const;
    /// Runs `trevlin` once more to its end (a second launch); its exit status or -1.
    int launchAgain(double seconds = 20);

    // The windows of the test.
    xcb_window_t window(const std::string& name) const;
    /// Asks the window manager to activate one of the test's windows, as a taskbar would.
    void activate(const std::string& name);
    /// _NET_ACTIVE_WINDOW (0 when none).
    xcb_window_t activeWindow();
    /// The window holding the keyboard focus.
    xcb_window_t focusWindow();
    /// The name of the test's window that is active, or "" for another or none.
    std::string activeName();

    // trevlin's own top-level windows (the panel, the preferences, dialogs).
    struct OwnWindow {
        xcb_window_t id = 0;
        std::string title;
        bool mapped = false;
        bool overrideRedirect = false;
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::vector<OwnWindow> ownWindows();
    /// The first mapped window of trevlin's that satisfies `match`.
    std::optional<OwnWindow> mappedOwnWindow(const std::function<bool(const OwnWindow&)>& match);
    /// The tray icon's centre in root coordinates, when trayer embedded it.
    std::optional<std::pair<int, int>> trayIconCentre();

    // Input, as a person at the keyboard and mouse would.
    void press(std::uint8_t keycode);
    void release(std::uint8_t keycode);
    void tap(std::uint8_t keycode) { press(keycode), release(keycode); }
    /// Types lower-case letters, digits and spaces.
    void type(const std::string& text);
    void click(int x, int y, std::uint8_t button = 1);
    /// Waits until the server has handled everything sent so far.
    void sync();

    // openbox's configuration: the file it reads (_OB_CONFIG_FILE, else the user's, else the
    // system's) and its bytes.
    std::filesystem::path openboxRcFile();
    std::string openboxRcText();
    /// Whether a client other than openbox or trevlin could grab Alt-Tab now.
    bool altTabFree();

    /// Polls `condition` every 10 ms for up to `seconds`.
    static bool waitUntil(const std::function<bool()>& condition, double seconds = 5);

private:
    RunningTrevlin() = default;
    bool openWindows(const std::vector<Window>& windows, std::string& error);
    std::string clientCommand(const std::string& line);
    xcb_atom_t atom(const char* name);
    std::optional<std::string> textProperty(xcb_window_t window, xcb_atom_t property);

    std::unique_ptr<TestDesktop> desktop_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    std::map<std::string, xcb_atom_t> atoms_;
    std::map<std::string, xcb_window_t> windows_;
    std::map<std::string, std::string> environment_;
    std::filesystem::path logFile_;
    pid_t trevlin_ = -1;
    pid_t client_ = -1;
    int toClient_ = -1;
    int fromClient_ = -1;
    std::string clientBuffer_;
    pid_t tray_ = -1;
};

} // namespace trevlin::testing
