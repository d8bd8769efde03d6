// A trevlin-x11client process for a test: started with pipes on its standard input and output,
// spoken to line by line, stopped by its pid when the test is done.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace trevlin::testing {

class X11TestClient {
public:
    /// Starts the client on `display`; `pid()` is 0 when it could not start.
    explicit X11TestClient(const std::string& display) {
        int in[2], out[2];
        if (::pipe(in) != 0) return;
        if (::pipe(out) != 0) {
            ::close(in[0]), ::close(in[1]);
            return;
        }
        const std::string program = std::string(TREVLIN_BINARY_DIR) + "/tests/trevlin-x11client";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
            ::setenv("DISPLAY", display.c_str(), 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toClient_ = in[1];
        fromClient_ = out[0];
        if (pid_ < 0) {
            pid_ = 0;
            return;
        }
        if (readLine().rfind("ready", 0) != 0) stop();
    }
    ~X11TestClient() {
        stop();
        if (toClient_ >= 0) ::close(toClient_);
        if (fromClient_ >= 0) ::close(fromClient_);
    }
    X11TestClient(const X11TestClient&) = delete;
    X11TestClient& operator=(const X11TestClient&) = delete;

    pid_t pid() const { return pid_; }

    /// Sends one command and returns the window id of its answer ("ok <name> <id>"), 0 for an
    /// error or an answer without a window.
    std::uint32_t send(const std::string& command) {
        lastAnswer_.clear();
        const std::string line = command + "\n";
        if (pid_ == 0 || ::write(toClient_, line.data(), line.size()) < 0) return 0;
        lastAnswer_ = readLine();
        const auto space = lastAnswer_.rfind(' ');
        if (lastAnswer_.rfind("ok ", 0) != 0 || space == std::string::npos) return 0;
        return static_cast<std::uint32_t>(std::stoul(lastAnswer_.substr(space + 1)));
    }
    std::uint32_t open(const std::string& name, const std::string& options = "") {
        const std::uint32_t id = send("open " + name + " " + options);
        EXPECT_NE(id, 0u) << lastAnswer_;
        return id;
    }
    const std::string& lastAnswer() const { return lastAnswer_; }
    /// Lines "closed <name>" the client printed so far.
    const std::vector<std::string>& closed() const { return closed_; }

    /// Whether the process still runs (reaps it when it ended).
    bool isRunning() {
        if (pid_ == 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exitedBySignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            pid_ = 0;
            return false;
        }
        return true;
    }
    int exitSignal() const { return exitedBySignal_; }

    /// Kills it at once, as a crash would.
    void crash() {
        if (pid_ == 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    void stop() {
        if (pid_ == 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

    /// Reads what the client printed without asking (e.g. "closed" lines).
    void drain() {
        while (true) {
            pollfd fd{fromClient_, POLLIN, 0};
            if (::poll(&fd, 1, 0) <= 0) return;
            const std::string line = readLine();
            if (line.empty()) return;
        }
    }

private:
    std::string readLine() {
        while (true) {
            const auto end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (line.rfind("closed ", 0) == 0) {
                    closed_.push_back(line.substr(7));
                    continue;
                }
                return line;
            }
            pollfd fd{fromClient_, POLLIN, 0};
            if (::poll(&fd, 1, 5000) <= 0) return {};
            char chunk[4096];
            const ssize_t n = ::read(fromClient_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    pid_t pid_ = 0;
    int toClient_ = -1;
    int fromClient_ = -1;
    int exitedBySignal_ = 0;
    std::string buffer_;
    std::string lastAnswer_;
    std::vector<std::string> closed_;
};

} // namespace trevlin::testing
