// The program file's entry: the two command-line modes that work on the system hotkeys alone
// ("--restore-shortcuts", "--watchdog PID") and, without either, the application.
#pragma once

#include "platform/Processes.h"
#include "platform/WindowServer.h"
#include "trevlin/HotKeyJournal.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {

/// What the entry works with. Each service is reached only by the mode that needs it, so the
/// command-line modes never bring up the application.
struct ProgramServices {
    /// The window server, connected on first use.
    std::function<WindowServer&()> windowServer;
    Processes& processes;
    /// The standard hotkey journal; nothing when its place cannot be determined.
    std::function<std::optional<HotKeyJournal>()> journal;
    /// Detaches the watchdog from its parent: a new session, SIGINT and SIGHUP ignored, SIGTERM
    /// at its default action. `detachWatchdog` below does that to this process.
    std::function<void()> detachWatchdog;
    /// The watchdog's pause between two looks at the journal and the parent.
    std::function<void()> sleep;
    /// Runs the application until it ends; its result is the exit status.
    std::function<int()> runApplication;
};

/// The watchdog's pause between two polls, in seconds.
inline constexpr double watchdogPollInterval = 1.0;

/// Dispatches on the arguments (program name excluded) and returns the exit status:
/// "--restore-shortcuts" anywhere enables 1, 2 and 6 and returns 0, leaving the journal alone;
/// otherwise the first "--watchdog" runs the watchdog for the process identifier after it
/// (nothing to do, and 0, when it is missing or not a decimal 32-bit number) and returns 0;
/// otherwise the application runs.
int runProgram(const std::vector<std::string>& arguments, const ProgramServices& services);

/// The real detachment of a watchdog process (see ProgramServices::detachWatchdog).
void detachWatchdog();

/// Sleeps for the watchdog's poll interval.
void sleepBetweenPolls();

} // namespace trevlin
