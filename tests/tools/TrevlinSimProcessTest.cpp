// trevlin-sim as real processes: the watchdog child restoring the system hotkeys after the app
// is killed outright, terminating signals, a later launch repairing a dead instance's journal,
// the two command-line modes, and a scripted session end to end. Every wait is a poll with a
// bounded timeout, and every process started here (the watchdogs included) is killed at the end.
#include "platform/sim/SymbolicHotKeyStore.h"
#include "trevlin/HotKeyJournal.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace trevlin {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Programs land in a folder of their own (tools/<name>/<name>) or directly in tools/.
fs::path findSimProgram() {
    const fs::path tools = fs::path(TREVLIN_BINARY_DIR) / "tools";
    const fs::path inFolder = tools / "trevlin-sim" / "trevlin-sim";
    if (fs::is_regular_file(inFolder)) return inFolder;
    return tools / "trevlin-sim";
}

const fs::path simProgram = findSimProgram();

bool waitFor(const std::function<bool()>& condition, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// One trevlin-sim process with its output in files; killed and collected when it goes.
class SimProcess {
public:
    SimProcess(const fs::path& state, std::vector<std::string> arguments) {
        static int counter = 0;
        const std::string tag = std::to_string(++counter);
        out_ = state.parent_path() / ("out-" + tag + ".txt");
        err_ = state.parent_path() / ("err-" + tag + ".txt");
        std::vector<std::string> argv{simProgram.string(), "--state", state.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> raw;
        for (auto& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t child = 0;
        if (posix_spawn(&child, raw[0], &actions, nullptr, raw.data(), environ) == 0) pid_ = child;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SimProcess() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running() { return pid_ > 0 && !collect(); }
    void signal(int sig) { ::kill(pid_, sig); }
    /// Sends SIGKILL and collects the process at once, so it is gone rather than a zombie that
    /// still answers a null signal.
    void killHard() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        status_ = status;
    }
    /// The wait status once the process ended within `seconds`.
    std::optional<int> wait(double seconds) {
        waitFor([this] { return collect(); }, seconds);
        return status_;
    }
    std::string out() const { return readFile(out_); }
    std::string err() const { return readFile(err_); }

private:
    bool collect() {
        if (status_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return status_.has_value();
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
    fs::path out_, err_;
};

bool exitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

class TrevlinSimProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(simProgram)) << simProgram << " is not built";
        std::string pattern = (fs::temp_directory_path() / "trevlin-sim-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        state = scratch / "state";
        fs::create_directories(state);
    }
    void TearDown() override {
        killWatchdogs();
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    /// The watchdogs the app started are not our children: find them by their state folder.
    void killWatchdogs() {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::string cmdline = readFile(entry.path() / "cmdline");
            std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
            if (cmdline.find("--watchdog") != std::string::npos &&
                cmdline.find(state.string()) != std::string::npos)
                ::kill(std::stoi(name), SIGKILL);
        }
    }

    std::set<SymbolicHotKeyId> disabled() { return sim::SymbolicHotKeyStore(state).disabled(); }
    HotKeyJournal journal() { return HotKeyJournal::standard(state); }

    /// Waits until `process` has taken Command-Tab: keys 1 and 2 off, the journal naming it.
    bool suppressing(SimProcess& process) {
        return waitFor(
            [&] {
                const auto off = disabled();
                return off.count(1) && off.count(2) && journal().read().ownerPID == process.pid();
            },
            15);
    }

    /// Waits until `process` has finished starting up and says so.
    static bool serving(SimProcess& process) {
        return waitFor([&] { return process.out().find("serving ") != std::string::npos; }, 15);
    }

    fs::path scratch;
    fs::path state;
};

TEST_F(TrevlinSimProcess, AKilledAppHasItsHotKeysRestoredByTheWatchdogWithinASecondAndAHalf) {
    SimProcess app(state, {"--serve"});
    ASSERT_TRUE(suppressing(app)) << app.err();
    // Give the watchdog, launched just before the keys went off, time to start watching.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const auto killed = Clock::now();
    app.killHard();
    const bool restored =
        waitFor([&] { return disabled().empty() && !fs::exists(journal().url()); }, 5);
    const double seconds = std::chrono::duration<double>(Clock::now() - killed).count();
    EXPECT_TRUE(restored);
    EXPECT_LE(seconds, 1.5);
}

TEST_F(TrevlinSimProcess, TerminatingSignalsRestoreTheHotKeysAndExitWithZero) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SimProcess app(state, {"--serve"});
        ASSERT_TRUE(suppressing(app)) << sig << app.err();
        app.signal(sig);
        EXPECT_TRUE(exitedWith(app.wait(10), 0)) << sig;
        EXPECT_TRUE(disabled().empty()) << sig;
        EXPECT_FALSE(fs::exists(journal().url())) << sig;
        killWatchdogs();
    }
}

TEST_F(TrevlinSimProcess, ASecondLaunchRepairsTheJournalOfADeadInstance) {
    // A process that has certainly ended, so its identifier names nobody of ours.
    SimProcess dead(state, {"--watchdog"});
    ASSERT_TRUE(exitedWith(dead.wait(10), 0));
    sim::SymbolicHotKeyStore store(state);
    ASSERT_TRUE(store.setEnabled(1, false));
    ASSERT_TRUE(store.setEnabled(2, false));
    ASSERT_FALSE(journal().write({dead.pid(), {1, 2}}));

    // Without the permission the new instance takes nothing itself, so what it repaired stays.
    SimProcess app(state, {"--serve", "--untrusted"});
    EXPECT_TRUE(waitFor([&] { return disabled().empty() && !fs::exists(journal().url()); }, 15))
        << app.err();
    // The repair is an early start-up step; the signal handlers come later. Signalled before
    // them, the process would die of the default action.
    ASSERT_TRUE(serving(app)) << app.err();
    EXPECT_TRUE(app.running());
    app.signal(SIGTERM);
    EXPECT_TRUE(exitedWith(app.wait(10), 0));
}

TEST_F(TrevlinSimProcess, RestoreShortcutsReenablesAllThreeAndLeavesTheJournal) {
    sim::SymbolicHotKeyStore store(state);
    for (int key : {1, 2, 6})
        ASSERT_TRUE(store.setEnabled(key, false));
    const HotKeyJournal::Entry entry{4127, {1, 2, 6}};
    ASSERT_FALSE(journal().write(entry));

    SimProcess restore(state, {"--restore-shortcuts"});
    EXPECT_TRUE(exitedWith(restore.wait(10), 0));
    EXPECT_TRUE(disabled().empty());
    EXPECT_EQ(journal().read(), entry);
}

TEST_F(TrevlinSimProcess, AWatchdogWithJunkArgumentsExitsAtOnce) {
    // A journal naming this live test process: a watchdog that did start watching would wait.
    sim::SymbolicHotKeyStore store(state);
    ASSERT_TRUE(store.setEnabled(1, false));
    ASSERT_FALSE(journal().write({static_cast<std::int32_t>(::getpid()), {1}}));
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--watchdog"},
                                                      {"--watchdog", "junk"},
                                                      {"--watchdog", ""},
                                                      {"--watchdog", "99999999999"}}) {
        SimProcess watchdog(state, arguments);
        EXPECT_TRUE(exitedWith(watchdog.wait(5), 0)) << arguments.back();
    }
    EXPECT_EQ(disabled(), std::set<SymbolicHotKeyId>{1});
    EXPECT_TRUE(fs::exists(journal().url()));
}

TEST_F(TrevlinSimProcess, AScriptedSessionSwitchesAndSearches) {
    const fs::path script = scratch / "session.txt";
    std::ofstream(script) << R"(launch Safari
window Safari GitHub
window Safari Docs
launch Mail
window Mail Inbox
wait 0.1
print hotkeys
hold command
press tab
wait 0.3
print panel
press tab
release command
wait 0.1
print front
hold command
press tab
type docs
wait 0.1
print panel
release command
wait 0.1
print front
)";
    SimProcess session(state, {"--script", script.string()});
    ASSERT_TRUE(exitedWith(session.wait(30), 0)) << session.err();
    EXPECT_EQ(session.out(), "system Command-Tab: off, Command-Shift-Tab: off, "
                             "Command-key-above-Tab: off\n"
                             "panel:\n"
                             "    Mail \u2014 Inbox\n"
                             "  > Safari \u2014 Docs\n"
                             "    Safari \u2014 GitHub\n"
                             "front: Safari \u2014 GitHub\n"
                             "panel: search \"docs\"\n"
                             "  > Safari \u2014 Docs\n"
                             "front: Safari \u2014 Docs\n");
    // Quitting gave Command-Tab back.
    EXPECT_TRUE(disabled().empty());
    EXPECT_FALSE(fs::exists(journal().url()));
}

TEST_F(TrevlinSimProcess, ABadScriptIsRefusedBeforeAnythingRuns) {
    const fs::path script = scratch / "bad.txt";
    std::ofstream(script) << "launch Safari\nfly away\n";
    SimProcess session(state, {"--script", script.string()});
    EXPECT_TRUE(exitedWith(session.wait(10), 2));
    EXPECT_NE(session.err().find("line 2: unknown command 'fly'"), std::string::npos);
    EXPECT_TRUE(session.out().empty());
}

} // namespace
} // namespace trevlin
