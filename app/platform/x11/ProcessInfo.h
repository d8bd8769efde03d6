// What /proc says about a local process: its executable, when it started and whose it is.
#pragma once

#include "platform/Identifiers.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace trevlin::x11 {

struct ProcessInfo {
    std::optional<std::string> executablePath;
    /// Start time in clock ticks since boot: with the pid, it names one process even after the
    /// pid is reused.
    std::optional<std::uint64_t> startTicks;
    /// Start time as wall-clock seconds.
    std::optional<Seconds> launchDate;
    std::optional<uid_t> owner;

    /// Reads /proc/<pid> (`procRoot` is for tests). Every field is empty when its read fails; a
    /// pid of 0 or below reads nothing.
    static ProcessInfo read(Pid pid, const std::filesystem::path& procRoot = "/proc");
};

/// The start time (field 22) from the text of /proc/<pid>/stat, whose second field, the command
/// name in parentheses, may itself hold spaces and parentheses.
std::optional<std::uint64_t> startTicksFromStat(const std::string& stat);

} // namespace trevlin::x11
