// The application mode of the program: the Qt application on the Wayland check and the one-
// instance rule, the ports, the delegate's start-up order, and the event loop until quit.
#pragma once

#include <string>
#include <vector>

namespace trevlin::program {

struct ProgramOptions {
    /// Started by the session's autostart entry.
    bool autostart = false;
    /// Run on a Wayland session anyway (every application runs under XWayland).
    bool forceX11 = false;
    /// Log lines to standard error as well as the system log.
    bool verbose = false;
    /// Arguments the delegate reads ("--preferences").
    std::vector<std::string> delegateArguments;
};

/// Runs the application until it quits; the exit status. `argc`/`argv` go to Qt.
int runApplication(int& argc, char** argv, const ProgramOptions& options);

} // namespace trevlin::program
