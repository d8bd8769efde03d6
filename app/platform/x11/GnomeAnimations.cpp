// The gsettings child and its output.
#include "platform/x11/GnomeAnimations.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace trevlin::x11 {

std::optional<bool> parseEnableAnimationsLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r'))
        line.remove_suffix(1);
    constexpr std::string_view key = "enable-animations: ";
    if (line.starts_with(key)) line.remove_prefix(key.size());
    if (line == "true") return true;
    if (line == "false") return false;
    return std::nullopt;
}

GnomeAnimations::~GnomeAnimations() {
    stop();
}

void GnomeAnimations::start(MainQueue& queue, std::function<void(bool)> changed) {
    if (started_) return;
    started_ = true;
    changed_ = std::move(changed);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // A fixed command line: nothing from outside reaches the shell. The value at once; then,
    // as the monitor takes a moment to start watching, the value once more when it surely
    // does, so that a change in between is not lost; then every change.
    const char* argv[] = {"sh", "-c",
                          "k='org.gnome.desktop.interface enable-animations'; "
                          "gsettings get $k || exit; gsettings monitor $k & "
                          "sleep 1; gsettings get $k; wait",
                          nullptr};
    // Its own process group, so that stopping it reaches the monitor too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes,
                                      const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return;
    }
    child_ = pid;
    fd_ = fds[0];
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    watch_ = queue.watchReadable(fd_, [this] { readAvailable(); });
}

void GnomeAnimations::readAvailable() {
    char chunk[512];
    while (true) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            if (buffer_.size() > 4096) buffer_.erase(0, buffer_.size() - 4096); // a runaway child
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
        stop(); // the child ended: no schema, no gsettings, or it went away
        break;
    }
    std::size_t end;
    while ((end = buffer_.find('\n')) != std::string::npos) {
        const auto value = parseEnableAnimationsLine(std::string_view(buffer_).substr(0, end));
        buffer_.erase(0, end + 1);
        if (value && value != value_) {
            value_ = value;
            if (changed_) changed_(*value);
        }
    }
}

void GnomeAnimations::stop() {
    watch_.cancel();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (child_ > 0) {
        ::kill(-child_, SIGTERM); // the group we made for it
        ::waitpid(child_, nullptr, 0);
    }
    child_ = -1;
}

} // namespace trevlin::x11
