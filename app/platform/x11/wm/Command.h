// Running a settings tool (gsettings, xfconf-query) directly, never through a shell, so that no
// value it is given (a binding the user wrote, say) can become a command.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace trevlin::x11::Command {

struct Result {
    int exitCode = -1;
    std::string output; // standard output
};

/// Runs `argv` (found on PATH) with this process's environment plus `environment`, standard
/// input and error on /dev/null. Empty when it could not start or did not end within `timeout`
/// seconds (it is killed then).
std::optional<Result> run(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& environment = {},
                          double timeout = 5);

} // namespace trevlin::x11::Command
