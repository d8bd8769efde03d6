// Reading /proc.
#include "platform/x11/ProcessInfo.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace trevlin::x11 {

namespace {

// Reads at most the first 4096 bytes and shrinks the string to what was read. Only a failed open
// gives no value; a short read just yields shorter text.
std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// Looks for the line starting with "btime " in procRoot's stat file and parses the number after
// it. Without such a line, or with an unparsable number, nothing comes back.
std::optional<Seconds> bootTime(const std::filesystem::path& procRoot) {
    std::ifstream in(procRoot / "stat");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("btime ", 0) == 0) {
            std::uint64_t value = 0;
            auto [p, ec] = std::from_chars(line.data() + 6, line.data() + line.size(), value);
            if (ec == std::errc()) return static_cast<Seconds>(value);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint64_t> startTicksFromStat(const std::string& stat) {
    // The last closing parenthesis ends the command name, since the name may hold spaces and
    // parentheses of its own: in "7 (a) b) S 1 ..." the split falls after "b)".
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // After the command name: state is field 3, start time field 22.
    for (int index = 3; index <= 22; ++index) {
        if (!(fields >> field)) return std::nullopt;
    }
    std::uint64_t ticks = 0;
    auto [p, ec] = std::from_chars(field.data(), field.data() + field.size(), ticks);
    // The whole word must be digits, or nothing is returned.
    if (ec != std::errc() || p != field.data() + field.size()) return std::nullopt;
    return ticks;
}

ProcessInfo ProcessInfo::read(Pid pid, const std::filesystem::path& procRoot) {
    ProcessInfo info;
    if (pid <= 0) return info;
    const auto dir = procRoot / std::to_string(pid);
    std::error_code ec;
    auto exe = std::filesystem::read_symlink(dir / "exe", ec);
    if (!ec && !exe.empty()) info.executablePath = exe.string();
    if (auto stat = readSmallFile(dir / "stat")) {
        info.startTicks = startTicksFromStat(*stat);
        // Fetched once per process. With 100 ticks per second, 250000 ticks means 2500 seconds
        // after boot time.
        static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
        if (info.startTicks && ticksPerSecond > 0) {
            if (auto boot = bootTime(procRoot))
                info.launchDate = *boot + static_cast<Seconds>(*info.startTicks) /
                                              static_cast<Seconds>(ticksPerSecond);
        }
    }
    struct stat st {};
    // The owner is the uid that owns the /proc/<pid> directory.
    if (::stat(dir.c_str(), &st) == 0) info.owner = st.st_uid;
    return info;
}

} // namespace trevlin::x11
