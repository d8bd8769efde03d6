// Processes on a POSIX system: this process, signals, and children started with spawn.
#pragma once

#include "platform/Processes.h"

#include <string_view>

namespace trevlin {

/// Whether a line of /proc/<pid>/stat shows a process that has ended (state Z or X). False for a
/// line that cannot be read that way.
bool processStatSaysEnded(std::string_view stat);

class PosixProcesses final : public Processes {
public:
    Pid ownPid() override;
    std::optional<std::string> executablePath() override;
    /// Never true for 0 or negative identifiers: those name process groups, not a process. A
    /// process that ended but was not yet reaped (a zombie) is not alive.
    bool isAlive(Pid pid) override;
    std::optional<Pid> launch(const std::string& executable,
                              const std::vector<std::string>& arguments) override;
    bool isChildRunning(Pid child) override;
    /// Refuses 0 and negative identifiers, which would signal whole process groups.
    bool kill(Pid pid, int signal) override;
};

} // namespace trevlin
