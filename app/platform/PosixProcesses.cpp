// Children are started with posix_spawn (safe in a threaded process, unlike fork), their
// standard streams on /dev/null; a child that ended is collected when asked about, so none is
// left behind as a zombie.
#include "platform/PosixProcesses.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace trevlin {

Pid PosixProcesses::ownPid() {
    return static_cast<Pid>(::getpid());
}

std::optional<std::string> PosixProcesses::executablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) return std::nullopt;
    return path.string();
}

bool processStatSaysEnded(std::string_view stat) {
    // "pid (name) S ...": the name may hold spaces and parentheses, so the state is the field
    // after the last closing parenthesis.
    const auto close = stat.rfind(')');
    if (close == std::string_view::npos || close + 2 >= stat.size() || stat[close + 1] != ' ')
        return false;
    const char state = stat[close + 2];
    return state == 'Z' || state == 'X'; // ended, not yet reaped by its parent; or being reaped
}

bool PosixProcesses::isAlive(Pid pid) {
    if (pid <= 0) return false;
    if (!(::kill(pid, 0) == 0 || errno == EPERM)) return false;
    // An ended process answers the null signal until its parent reaps it, which can take long.
    // Where /proc cannot be read, the null signal's answer stands.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!stat || !std::getline(stat, line)) return true;
    return !processStatSaysEnded(line);
}

std::optional<Pid> PosixProcesses::launch(const std::string& executable,
                                          const std::vector<std::string>& arguments) {
    if (executable.empty()) return std::nullopt;
    std::vector<std::string> storage;
    storage.reserve(arguments.size() + 1);
    storage.push_back(executable);
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    bool ready = true;
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        const int flags = fd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
        ready = ready && posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", flags, 0) == 0;
    }
    pid_t child = 0;
    const int result =
        ready ? posix_spawn(&child, executable.c_str(), &actions, nullptr, argv.data(), environ)
              : -1;
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return std::nullopt;
    return static_cast<Pid>(child);
}

bool PosixProcesses::isChildRunning(Pid child) {
    if (child <= 0) return false;
    int status = 0;
    const pid_t result = ::waitpid(child, &status, WNOHANG);
    return result == 0; // 0: still running; the child itself: ended and now collected; -1: not ours
}

bool PosixProcesses::kill(Pid pid, int signal) {
    if (pid <= 0) return false;
    return ::kill(pid, signal) == 0;
}

} // namespace trevlin
