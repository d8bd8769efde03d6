// A private X desktop for tests: Xvfb on a free display, optionally a window manager and a
// session bus, with HOME and the XDG folders in a temporary folder. Everything it starts it
// stops by pid when it goes; it never touches a process it did not start.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace trevlin::testing {

class TestDesktop {
public:
    struct Options {
        /// "openbox", "xfwm4" or "" for none. xfwm4 always gets a private session bus (its
        /// settings come through xfconfd, which the bus starts) and runs without compositor.
        std::string windowManager = "openbox";
        bool sessionBus = false;
        int width = 1280;
        int height = 800;
        /// Seconds to wait for the X server and the window manager.
        double startTimeout = 15;
    };

    /// Starts the desktop. Empty when it cannot (no Xvfb installed, say); `lastError` says why, so
    /// a test can skip with a clear message.
    static std::unique_ptr<TestDesktop> start(const Options& options);
    static std::unique_ptr<TestDesktop> start() { return start(Options{}); }
    static const std::string& lastError();

    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    /// ":N".
    const std::string& display() const { return display_; }
    /// The private home folder; XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME, XDG_CACHE_HOME and
    /// XDG_RUNTIME_DIR are folders inside it.
    const std::filesystem::path& home() const { return home_; }
    /// DISPLAY, HOME, the XDG folders and DBUS_SESSION_BUS_ADDRESS (a private bus, or
    /// "disabled:" so nothing starts one of its own).
    const std::map<std::string, std::string>& environment() const { return environment_; }
    /// Sets `environment()` in this process (for code under test that reads it).
    void applyToThisProcess() const;

    /// Starts a program with the desktop's environment (plus `extra`), standard output and error
    /// going to `logFile` when it is not empty. The desktop stops it when it goes. Returns the
    /// pid, or -1.
    pid_t spawn(const std::vector<std::string>& argv,
                const std::map<std::string, std::string>& extra = {},
                const std::filesystem::path& logFile = {});
    /// Stops one process this desktop started: SIGTERM, then SIGKILL after `grace` seconds.
    /// Returns its wait status, or -1 when it was not ours.
    int stop(pid_t pid, double grace = 2);
    /// Whether a process this desktop started is still running (reaps it when it ended).
    bool isRunning(pid_t pid);

    /// The window manager's pid, or -1 when none runs.
    pid_t windowManagerPid() const { return windowManager_; }

private:
    TestDesktop() = default;

    std::string display_;
    std::filesystem::path root_;
    std::filesystem::path home_;
    std::map<std::string, std::string> environment_;
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    pid_t bus_ = -1;
    std::vector<pid_t> children_;
};

} // namespace trevlin::testing
