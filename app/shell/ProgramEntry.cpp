// Command-line dispatch and the watchdog child's process set-up.
#include "shell/ProgramEntry.h"

#include "switcher/SystemHotKeys.h"
#include "trevlin/HotKeyRecovery.h"

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace trevlin {

int runProgram(const std::vector<std::string>& arguments, const ProgramServices& services) {
    const HotKeyRecovery::CommandLineMode mode = HotKeyRecovery::commandLineMode(arguments);
    switch (mode.kind) {
    // Only this branch and the watchdog branch connect to the window server, so restoring
    // shortcuts never brings up the application; the journal is neither read nor changed here.
    case HotKeyRecovery::CommandLineMode::Kind::restoreShortcuts: {
        WindowServer& windowServer = services.windowServer();
        HotKeyRecovery::restoreAll([&windowServer](std::int32_t hotKey, bool enabled) {
            SystemHotKeys::setSymbolicHotKey(windowServer, hotKey, enabled);
        });
        return 0;
    }
    case HotKeyRecovery::CommandLineMode::Kind::watchdog: {
        // Leave the parent's session first, so that a Control-C or a closed terminal that ends
        // the app does not take its watchdog along.
        if (services.detachWatchdog) services.detachWatchdog();
        // The window server is reached before the identifier and the journal are checked, so it is
        // connected even when the watchdog then returns at once.
        WindowServer& windowServer = services.windowServer();
        // Without a usable process identifier there is nothing to watch, and the status is still
        // 0.
        if (!mode.watchedPID) return 0;
        const std::optional<HotKeyJournal> journal = services.journal();
        // Without a journal there is no record of which hotkeys to give back, so the watchdog ends
        // with 0.
        if (!journal) return 0;
        Processes& processes = services.processes;
        // The callbacks capture locals by reference; that holds because runWatchdog runs to
        // completion before this function returns.
        HotKeyRecovery::runWatchdog(
            *journal, *mode.watchedPID,
            [&processes](std::int32_t pid) { return processes.isAlive(pid); }, services.sleep,
            [&windowServer](std::int32_t hotKey, bool enabled) {
                SystemHotKeys::setSymbolicHotKey(windowServer, hotKey, enabled);
            });
        return 0;
    }
    case HotKeyRecovery::CommandLineMode::Kind::application:
        break;
    }
    // The only path that starts the application; its result becomes the program's exit status.
    return services.runApplication();
}

// setsid puts the process in a new session with no controlling terminal, so a closed terminal or
// Control-C aimed at the parent's group does not reach it; ignoring SIGINT and SIGHUP covers those
// signals however they arrive, while SIGTERM keeps its default so the watchdog can still be ended.
void detachWatchdog() {
    ::setsid();
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGTERM, SIG_DFL);
}

void sleepBetweenPolls() {
    // The interval in seconds is wrapped in a double-based duration, so fractional intervals are
    // kept.
    std::this_thread::sleep_for(std::chrono::duration<double>(watchdogPollInterval));
}

} // namespace trevlin
