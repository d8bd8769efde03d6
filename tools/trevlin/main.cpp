// trevlin: the keyboard-first window switcher for X11 desktops.
//
//   trevlin                       start (or, when it runs already, show its preferences)
//   trevlin --preferences         start and show the preferences
//   trevlin --restore-shortcuts   give the desktop's own window-switching shortcuts back, and exit
//   trevlin --watchdog PID        (started by trevlin) restore them when PID ends
//   trevlin --force-x11           run on a Wayland session whose applications all use XWayland
#include "DesktopBackend.h"
#include "TrevlinProgram.h"
#include "platform/PosixProcesses.h"
#include "shell/ProgramEntry.h"
#include "tracking/WindowDump.h"
#include "ui/LaunchAtLogin.h"
#include "ui/Session.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* usage = R"(usage: trevlin [--preferences] [--force-x11] [--verbose]
       trevlin --restore-shortcuts
       trevlin --watchdog PID

Trevlin is a keyboard-first window switcher: hold Alt and tap Tab to walk your windows in
most-recently-used order, type to search, release to switch.

  --preferences          show the preferences (also what starting Trevlin again does)
  --restore-shortcuts    give the desktop's own Alt-Tab back and exit
  --force-x11            run on a Wayland session whose applications all run under XWayland
  --verbose              copy log lines to standard error
)";

} // namespace

int main(int argc, char** argv) {
    using namespace trevlin;
    const std::vector<std::string> arguments(argv + 1, argv + argc);

    program::ProgramOptions options;
    std::vector<std::string> entryArguments;
    for (const std::string& a : arguments) {
        if (a == "--help" || a == "-h") {
            std::cout << usage;
            return 0;
        }
        if (a == "--version") {
            std::cout << "trevlin " << TREVLIN_VERSION << "\n";
            return 0;
        }
        if (a == ui::LaunchAtLogin::autostartFlag) {
            options.autostart = true;
        } else if (a == ui::forceX11Flag) {
            options.forceX11 = true;
        } else if (a == "--verbose") {
            options.verbose = true;
        } else {
            entryArguments.push_back(a);
        }
    }
    options.delegateArguments = entryArguments;

    PosixProcesses processes;
    const std::filesystem::path state =
        WindowDump::standardFolder().value_or(std::filesystem::temp_directory_path() / "Trevlin");
    // The command-line modes reach only the desktop's hotkeys, never the application.
    std::unique_ptr<program::DesktopBackend> hotKeys;
    ProgramServices services{
        .windowServer = [&]() -> WindowServer& {
            if (!hotKeys) hotKeys = program::makeHotKeyBackend(processes, state);
            return hotKeys->windowServer();
        },
        .processes = processes,
        .journal = [] { return HotKeyJournal::standard(); },
        .detachWatchdog = detachWatchdog,
        .sleep = sleepBetweenPolls,
        .runApplication = [&] { return program::runApplication(argc, argv, options); },
    };
    return runProgram(entryArguments, services);
}
