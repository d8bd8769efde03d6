// posix_spawn, since the input thread may run a tool (the panic chord) while other threads run.
#include "platform/x11/wm/Command.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace trevlin::x11::Command {

std::optional<Result> run(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& environment, double timeout) {
    if (argv.empty()) return std::nullopt;
    std::vector<std::string> envStrings;
    // An inherited variable that `environment` also names is left out, so the given value replaces
    // it and is never duplicated.
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (!environment.contains(name)) envStrings.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp, args;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    // A copy, since posix_spawn takes `char*` and not `const char*`.
    std::vector<std::string> argStrings = argv;
    for (auto& s : argStrings)
        args.push_back(s.data());
    args.push_back(nullptr);

    int out[2];
    // O_CLOEXEC keeps the read end out of the child; the dup2 onto standard output gives the child
    // a copy without that flag.
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return std::nullopt;
    }

    Result result;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeout));
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Less than a millisecond left truncates to 0 and counts as timed out.
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fd{out[0], POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        // A poll that timed out just loops: the deadline check at the top ends it.
        if (ready == 0) continue; // the deadline decides
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // End-of-file (the child closed its output, usually by exiting) or a read error stops
        // reading; the exit status is collected below.
        if (n <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // Only a child that ran past the deadline is killed; either way `waitpid` reaps it, so no
    // zombie is left.
    if (timedOut) ::kill(pid, SIGKILL); // our own child, by its pid
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) return std::nullopt;
    // A child ended by a signal reports exit code -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace trevlin::x11::Command
