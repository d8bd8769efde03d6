// The whole application running on the simulated desktop in real time: the real event loop
// behind the main queue, the desktop's ports, real processes (the watchdog is a real child of
// this program), and the state the desktop shares with other processes (the system hotkeys, the
// hotkey journal and the preferences) kept in one folder.
#pragma once

#include "Script.h"
#include "platform/PosixProcesses.h"
#include "platform/RunLoopQueue.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimPanelWindow.h"
#include "shell/AppDelegate.h"
#include "shell/RunLoopSignalSources.h"
#include "trevlin/FileDefaults.h"

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevlin::simtool {

/// Where the session keeps what outlives it, inside the state folder.
struct StateFolder {
    std::filesystem::path root;

    /// The system hotkeys' state (the simulated window server's), shared by every process
    /// given this folder.
    std::filesystem::path hotKeyFolder() const { return root; }
    /// Plays the part of the user's Application Support folder: the journal goes to
    /// Trevlin/disabled-hotkeys.json under it.
    std::filesystem::path applicationSupport() const { return root; }
    std::filesystem::path preferences() const { return root / "preferences"; }
    std::filesystem::path logs() const { return root / "logs"; }
    HotKeyJournal journal() const { return HotKeyJournal::standard(applicationSupport()); }
};

/// Real processes, with each launched child told the state folder, so that the watchdog this
/// program starts watches the same desktop.
class StateProcesses final : public Processes {
public:
    explicit StateProcesses(std::filesystem::path state) : state_(std::move(state)) {}
    Pid ownPid() override { return posix_.ownPid(); }
    std::optional<std::string> executablePath() override { return posix_.executablePath(); }
    bool isAlive(Pid pid) override { return posix_.isAlive(pid); }
    std::optional<Pid> launch(const std::string& executable,
                              const std::vector<std::string>& arguments) override;
    bool isChildRunning(Pid child) override { return posix_.isChildRunning(child); }
    bool kill(Pid pid, int signal) override { return posix_.kill(pid, signal); }

private:
    PosixProcesses posix_;
    std::filesystem::path state_;
};

struct SessionOptions {
    StateFolder state;
    std::vector<std::string> arguments; // passed on to the delegate ("--preferences")
    bool trusted = true;
    /// "user", "login" or "none": the launch event the application sees.
    std::string launchedBy = "none";
    bool verbose = false; // log lines to standard error as well
};

class SimSession {
public:
    SimSession(SessionOptions options, std::ostream& out);
    ~SimSession();
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    /// Launches the application on the desktop (will-finish, did-finish).
    void start();
    /// Runs the commands one after another on the main queue, then quits the application.
    /// Returns the exit status.
    int runScript(std::vector<ScriptCommand> commands);
    /// A few apps, then runs until a terminating signal. Returns the exit status.
    int serve();

private:
    class Ui;
    class TeeLog;

    void runFrom(std::size_t index);
    /// Carries out one command; an error message when it cannot.
    std::optional<std::string> execute(const ScriptCommand& command);
    void print(const std::string& what);
    void quit(int status);
    std::optional<sim::SimApp> app(const std::string& name);
    std::optional<sim::SimWindow> window(const ScriptCommand& command);

    SessionOptions options_;
    std::ostream& out_;
    RunLoopQueue loop_;
    std::unique_ptr<sim::SimDesktop> desktop_;
    std::unique_ptr<TeeLog> log_;
    StateProcesses processes_;
    sim::SimPanelWindow panelWindow_;
    std::unique_ptr<FileDefaultsStore> defaultsStore_;
    std::unique_ptr<Ui> ui_;
    UpdateChecking updates_;
    RunLoopSignalSources signals_;
    std::shared_ptr<AppDelegate> delegate_;
    std::vector<ScriptCommand> commands_;
    std::optional<int> exitStatus_;
};

} // namespace trevlin::simtool
