// The trevlin program and the screenshot tool as processes: the Wayland refusal, the command-line
// mode that gives the shortcuts back, one instance per display (a second launch re-opens the
// first and ends with 0), a terminating signal, and the pictures the screenshot tool writes.
#include "support/TestDesktop.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace trevlin::ui {
namespace {

namespace fs = std::filesystem;
using testing::TestDesktop;

fs::path tool(const std::string& name) {
    return fs::path(TREVLIN_BINARY_DIR) / "tools" / name / name;
}

struct Finished {
    int status = -1; // exit status; -1 when it did not end in time or did not start
    std::string output;
};

/// Runs a program to its end (at most `seconds`) with `env` added to a clean environment;
/// standard output and error together.
Finished run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             double seconds = 20) {
    char pattern[] = "/tmp/trevlin-run-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<std::string> entries;
        for (const char* keep : {"PATH", "LANG", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* v = std::getenv(keep)) entries.push_back(std::string(keep) + "=" + v);
        for (const auto& [name, value] : env)
            entries.push_back(name + "=" + value);
        std::vector<char*> args, envp;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (auto& e : entries)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    Finished result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (pid > 0) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
    std::ifstream in(pattern);
    std::ostringstream text;
    text << in.rdbuf();
    result.output = text.str();
    ::unlink(pattern);
    return result;
}

class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(tool("trevlin"))) << "build the trevlin target first";
        char pattern[] = "/tmp/trevlin-home-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home = pattern;
        env = {{"HOME", home.string()},
               {"XDG_CONFIG_HOME", (home / ".config").string()},
               {"XDG_DATA_HOME", (home / ".local/share").string()},
               {"XDG_STATE_HOME", (home / ".local/state").string()},
               {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }
    fs::path home;
    std::map<std::string, std::string> env;
};

TEST_F(ProgramProcessTest, OnAWaylandSessionItSaysWhyInOneLineAndEndsWithOne) {
    for (const auto& [name, value] : {std::pair{"WAYLAND_DISPLAY", "wayland-0"},
                                      std::pair{"XDG_SESSION_TYPE", "wayland"}}) {
        auto e = env;
        e[name] = value;
        const Finished f = run({tool("trevlin").string()}, e);
        EXPECT_EQ(f.status, 1) << f.output;
        EXPECT_EQ(f.output.rfind("Trevlin: ", 0), 0u) << f.output;
        EXPECT_NE(f.output.find("--force-x11"), std::string::npos);
        EXPECT_EQ(std::count(f.output.begin(), f.output.end(), '\n'), 1) << f.output;
    }
}

TEST_F(ProgramProcessTest, RestoringTheShortcutsNeedsNoDisplayAndEndsWithZero) {
    const Finished f = run({tool("trevlin").string(), "--restore-shortcuts"}, env);
    EXPECT_EQ(f.status, 0) << f.output;
}

TEST_F(ProgramProcessTest, ASecondLaunchOnTheSameDisplayHandsOverToTheFirstAndEnds) {
    auto desktop = TestDesktop::start({.windowManager = "openbox"});
    if (!desktop) GTEST_SKIP() << TestDesktop::lastError();
    auto e = desktop->environment();
    const fs::path log = desktop->home() / "first.log";
    const pid_t first = desktop->spawn({tool("trevlin").string(), "--verbose"}, {}, log);
    ASSERT_GT(first, 0);
    const std::string display = desktop->display().substr(1);
    const fs::path socket = fs::path(e.at("XDG_RUNTIME_DIR")) / ("trevlin-_" + display + ".socket");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(socket) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(socket)) << "the first instance never listened";

    const Finished second = run({tool("trevlin").string()}, e, 20);
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_TRUE(desktop->isRunning(first)) << "the first instance ended";

    // A terminating signal ends it cleanly, with status 0, through the main queue.
    const int status = desktop->stop(first, 10);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ScreenshotTool, WritesEveryPictureAsAnImageOfItsKind) {
    ASSERT_TRUE(fs::exists(tool("trevlin-screenshots"))) << "build trevlin-screenshots first";
    char pattern[] = "/tmp/trevlin-shots-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path out = pattern;
    const Finished f = run({tool("trevlin-screenshots").string(), "--out", out.string()},
                           {{"HOME", out.string()}, {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}}, 60);
    EXPECT_EQ(f.status, 0) << f.output;
    for (const char* name :
         {"panel-recent-light-small", "panel-recent-dark-large", "panel-search-light",
          "panel-fastsearch-dark", "panel-empty-light", "panel-scripts-dark",
          "status-glyph-light", "status-glyph-dark", "app-icon"}) {
        const QImage image(QString::fromStdString((out / (std::string(name) + ".png")).string()));
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_GE(image.width(), 200) << name;
        EXPECT_GE(image.height(), 100) << name;
    }
    std::error_code ignored;
    fs::remove_all(out, ignored);
}

} // namespace
} // namespace trevlin::ui
