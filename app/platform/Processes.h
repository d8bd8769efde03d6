// Processes port: this process, other processes, and child processes it launches.
#pragma once

#include "platform/Identifiers.h"

#include <optional>
#include <string>
#include <vector>

namespace trevlin {

class Processes {
public:
    virtual ~Processes() = default;

    virtual Pid ownPid() = 0;
    /// The running program's own executable file; empty when it cannot be determined.
    virtual std::optional<std::string> executablePath() = 0;
    /// Whether a process exists: a null signal reaches it, or is refused only for lack of
    /// permission.
    virtual bool isAlive(Pid pid) = 0;
    /// Launches a child with its standard input, output and error on the null device. Empty when
    /// launching fails.
    virtual std::optional<Pid> launch(const std::string& executable,
                                      const std::vector<std::string>& arguments) = 0;
    /// Whether a child launched here is still running (a child that ended is collected).
    virtual bool isChildRunning(Pid child) = 0;
    /// Sends a signal; false when it could not be sent.
    virtual bool kill(Pid pid, int signal) = 0;
};

} // namespace trevlin
