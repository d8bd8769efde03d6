// Processes on a POSIX system: this process, signals, and children started with spawn.
#pragma once

#include "platform/Processes.h"

namespace trevlin {

class PosixProcesses final : public Processes {
public:
    Pid ownPid() override;
    std::optional<std::string> executablePath() override;
    /// Never true for 0 or negative identifiers: those name process groups, not a process.
    bool isAlive(Pid pid) override;
    std::optional<Pid> launch(const std::string& executable,
                              const std::vector<std::string>& arguments) override;
    bool isChildRunning(Pid child) override;
    /// Refuses 0 and negative identifiers, which would signal whole process groups.
    bool kill(Pid pid, int signal) override;
};

} // namespace trevlin
