// Starting and stopping a private X desktop for tests.
#include "support/TestDesktop.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace trevlin::testing {

namespace {

// A function-local static, so every start call and every lastError call share one message; start
// clears it on entry, so it only ever describes the latest start.
std::string& errorText() {
    static std::string text;
    return text;
}

using Clock = std::chrono::steady_clock;

// Splits PATH at colons and reports whether any entry holds an executable of that name; without
// PATH it searches /usr/bin and /bin. For "/usr/bin:/bin" (13 characters) and Xvfb it tries
// /usr/bin/Xvfb (start 0, colon at 8), then /bin/Xvfb (start 9, npos clamped to 13), and stops
// when start becomes 14.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string paths = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets a trailing empty entry be tried: for "a:" the second pass gives the bare name,
    // which access resolves against the working directory.
    while (start <= paths.size()) {
        const auto end = std::min(paths.find(':', start), paths.size());
        const auto candidate = std::filesystem::path(paths.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Forks and execs `argv` with `env`; `keepFd` stays open in the child (for -displayfd and the
// bus address). Output goes to `logFile` or /dev/null.
pid_t launch(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             const std::filesystem::path& logFile, int keepFd = -1) {
    // The child's environment is every inherited entry whose name env does not override, followed
    // by each pair of env. An empty value still reaches the child as NAME=, so WAYLAND_DISPLAY is
    // present but empty there.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        const auto name = entry.substr(0, entry.find('='));
        if (!env.count(name)) envStrings.push_back(entry);
    }
    for (const auto& [name, value] : env)
        envStrings.push_back(name + "=" + value);
    // The char* arrays point into argv and envStrings, which the forked child holds as part of its
    // copy of the address space, so they stay valid up to exec; both end with the null pointer
    // that execvpe needs.
    std::vector<char*> args, envp;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log = logFile.empty() ? "/dev/null" : logFile.string();

    const pid_t pid = ::fork();
    // The parent gets the child's pid, or -1 when fork fails; start reports a negative server pid
    // and the destructor skips it.
    if (pid != 0) return pid;
    // Child: own process group, so a stop reaches what the program itself starts. A test that
    // crashes never runs the destructor, so the child also ends when the test process does.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, the child has already been reparented to init
    // and no death signal will come, so it exits at once.
    if (::getppid() == 1) ::_exit(127);
    // Appending lets several processes given the same log file add to it. If the log cannot be
    // opened, the child keeps the parent's standard output and error.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
    }
    if (in >= 0) ::dup2(in, 0);
    // Descriptors 3 to 1023, other than keepFd, are closed, so the child holds no other pipe ends
    // or sockets of the test process.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd) ::close(fd);
    // The pipes come from pipe2 with O_CLOEXEC. Clearing FD_CLOEXEC here keeps just this
    // descriptor open across exec, so the program can write its display number or bus address to
    // it.
    if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
    ::execvpe(args[0], args.data(), envp.data());
    ::_exit(127);
}

// Reads one line from `fd` within `timeout` seconds.
std::string readLine(int fd, double timeout) {
    // Reads one byte per call, so it stops exactly at the newline. It returns what it has, without
    // the newline, at the deadline, at end-of-file or on a read error.
    std::string line;
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout);
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The wait is at least 1 ms: a remainder below a millisecond truncates to 0, which would
        // turn poll into a non-blocking check. A timeout or interrupted poll just loops back to
        // the deadline test.
        if (::poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) continue;
        char c;
        const auto n = ::read(fd, &c, 1);
        // End-of-file means every writer has closed the pipe, as when the program exits without
        // writing.
        if (n <= 0) break;
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

// Ready means the root window of the first screen carries _NET_SUPPORTING_WM_CHECK as one 32-bit
// window id (4 bytes), which EWMH window managers set once they manage the screen. Any connection
// failure counts as not ready, so the caller just polls again.
bool windowManagerReady(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return false;
    }
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // only_if_exists is 1, so if no client has created the atom yet, the reply holds XCB_ATOM_NONE
    // and the root is not queried.
    auto atomReply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    bool ready = false;
    if (atomReply && atomReply->atom != XCB_ATOM_NONE) {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        auto prop = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, root, atomReply->atom, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        ready = prop && xcb_get_property_value_length(prop) == 4;
        std::free(prop);
    }
    std::free(atomReply);
    xcb_disconnect(connection);
    return ready;
}

// Whether the window manager answers a client from its event loop: it sets _NET_FRAME_EXTENTS on
// a window that asks (_NET_REQUEST_FRAME_EXTENTS). openbox drops messages that arrive while it
// is still starting up, a reconfigure request among them, so the question is asked again until
// an answer comes.
bool windowManagerAnswers(const std::string& display, double timeout) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return false;
    }
    // Interned with only_if_exists 0, so a missing atom is created; a failed reply gives
    // XCB_ATOM_NONE.
    const auto intern = [c](const char* name) {
        auto* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    };
    const xcb_atom_t request = intern("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = intern("_NET_FRAME_EXTENTS");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // A 10x10 window that is never mapped. Selecting PROPERTY_CHANGE on it makes the window
    // manager's write of _NET_FRAME_EXTENTS arrive as a PropertyNotify.
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &mask);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    bool answered = false;
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout);
    auto nextAsk = Clock::now();
    while (!answered && Clock::now() < deadline) {
        if (Clock::now() >= nextAsk) {
            // Following EWMH, the client message goes to the root with the substructure masks,
            // which the window manager selects there. It is resent every 100 ms until the answer
            // comes or the deadline passes.
            xcb_send_event(c, 0, screen->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&message));
            xcb_flush(c);
            nextAsk = Clock::now() + std::chrono::milliseconds(100);
        }
        // A non-blocking poll with 5 ms sleeps keeps the loop free to resend on schedule instead
        // of blocking in xcb_wait_for_event.
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // The top bit marks events delivered through SendEvent, so it is masked off before
        // comparing. A PropertyNotify for any other atom leaves answered false.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            answered = reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == extents;
        std::free(event);
    }
    xcb_destroy_window(c, window);
    xcb_disconnect(c);
    return answered;
}

} // namespace

const std::string& TestDesktop::lastError() {
    return errorText();
}

// The X server starts first because the bus and the window manager receive its DISPLAY, and the
// bus starts before the window manager because xfwm4 needs it. Each early return drops the
// unique_ptr, and the destructor stops whatever pids are already set and removes the folder.
std::unique_ptr<TestDesktop> TestDesktop::start(const Options& options) {
    errorText().clear();
    if (!onPath("Xvfb")) {
        errorText() = "Xvfb is not installed (scripts/install-deps.sh installs it)";
        return nullptr;
    }
    if (!options.windowManager.empty() && !onPath(options.windowManager)) {
        errorText() = options.windowManager + " is not installed";
        return nullptr;
    }
    // The object exists before anything starts, so each failure path below can simply return;
    // root_ stays empty if mkdtemp fails, and then nothing is removed.
    std::unique_ptr<TestDesktop> desktop(new TestDesktop);
    char pattern[] = "/tmp/trevlin-desktop-XXXXXX";
    // mkdtemp replaces the XXXXXX in pattern in place and creates the folder with mode 0700.
    if (!::mkdtemp(pattern)) {
        errorText() = std::string("cannot make a temporary folder: ") + std::strerror(errno);
        return nullptr;
    }
    desktop->root_ = pattern;
    desktop->home_ = desktop->root_ / "home";
    std::error_code ec;
    // Errors are collected in ec rather than thrown, so a subfolder that cannot be made does not
    // end start.
    for (const char* sub : {"home/.config", "home/.local/share", "home/.local/state",
                            "home/.cache", "runtime"})
        std::filesystem::create_directories(desktop->root_ / sub, ec);
    // XDG_RUNTIME_DIR is expected to be accessible by its owner only (mode 0700).
    std::filesystem::permissions(desktop->root_ / "runtime", std::filesystem::perms::owner_all,
                                 ec);

    int fds[2];
    // O_CLOEXEC keeps the pipe out of every child except the one handed the write end as keepFd.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        errorText() = "cannot open a pipe";
        return nullptr;
    }
    const std::string geometry =
        std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    // -displayfd makes Xvfb pick a free display and write its number and a newline to the
    // descriptor, so concurrent test processes do not collide. -noreset keeps the server from
    // resetting when its last client disconnects. The defaults give the geometry 1280x800x24.
    desktop->server_ = launch({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               geometry, "-nolisten", "tcp", "-noreset", "+extension", "RANDR"},
                              {}, desktop->root_ / "xvfb.log", fds[1]);
    ::close(fds[1]);
    // The parent's write end is closed just above, so a server that exits without writing gives
    // end-of-file here at once instead of a wait for the full timeout.
    const std::string number = readLine(fds[0], options.startTimeout);
    ::close(fds[0]);
    // A failed fork leaves server_ at -1; an empty number means end-of-file or the timeout.
    if (desktop->server_ < 0 || number.empty()) {
        errorText() = "Xvfb did not start (see " + (desktop->root_ / "xvfb.log").string() + ")";
        return nullptr; // the destructor stops what started
    }
    // A written "99", for example, gives the display ":99".
    desktop->display_ = ":" + number;

    auto& env = desktop->environment_;
    env["DISPLAY"] = desktop->display_;
    env["HOME"] = desktop->home_.string();
    env["XDG_CONFIG_HOME"] = (desktop->home_ / ".config").string();
    env["XDG_DATA_HOME"] = (desktop->home_ / ".local/share").string();
    env["XDG_STATE_HOME"] = (desktop->home_ / ".local/state").string();
    env["XDG_CACHE_HOME"] = (desktop->home_ / ".cache").string();
    env["XDG_RUNTIME_DIR"] = (desktop->root_ / "runtime").string();
    // Replaced below only when a private bus reports its address.
    env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
    env["XDG_SESSION_TYPE"] = "x11";
    // An empty value: launch passes it as WAYLAND_DISPLAY=, and applyToThisProcess unsets it.
    env["WAYLAND_DISPLAY"] = "";
    env["QT_QPA_PLATFORM"] = "xcb";

    // xfwm4 reads its settings through xfconfd, which the session bus starts on demand;
    // without a bus it gives up at once.
    const bool xfwm4 = options.windowManager == "xfwm4";
    if (xfwm4 && !onPath("dbus-daemon")) {
        errorText() = "xfwm4 needs a session bus and dbus-daemon is not installed";
        return nullptr;
    }
    // The bus is launched with env, so it already sees the private DISPLAY, HOME and XDG folders.
    // If the pipe cannot be made or no address arrives, the address stays disabled:, and for any
    // window manager but xfwm4 start goes on without a bus.
    if ((options.sessionBus || xfwm4) && onPath("dbus-daemon")) {
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            desktop->bus_ = launch({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                    "--print-address=" + std::to_string(fds[1])},
                                   env, desktop->root_ / "dbus.log", fds[1]);
            ::close(fds[1]);
            const std::string address = readLine(fds[0], options.startTimeout);
            ::close(fds[0]);
            if (!address.empty()) env["DBUS_SESSION_BUS_ADDRESS"] = address;
        }
        if (xfwm4 && env["DBUS_SESSION_BUS_ADDRESS"] == "disabled:") {
            errorText() = "xfwm4 needs a session bus and none started (see " +
                          (desktop->root_ / "dbus.log").string() + ")";
            return nullptr;
        }
    }

    // The window manager gets no keepFd and inherits the final env, including any bus address.
    if (!options.windowManager.empty()) {
        // Xvfb offers no compositing worth having, and no session manager runs.
        std::vector<std::string> argv{options.windowManager};
        if (xfwm4) argv.insert(argv.end(), {"--compositor=off", "--sm-client-disable"});
        desktop->windowManager_ = launch(argv, env, desktop->root_ / "wm.log");
        const auto deadline = Clock::now() + std::chrono::duration<double>(options.startTimeout);
        // Polled every 20 ms. The deadline is checked only after a failed probe, so at least one
        // probe runs even with a zero timeout.
        while (!windowManagerReady(desktop->display_)) {
            if (Clock::now() > deadline) {
                errorText() = options.windowManager + " did not start on " + desktop->display_;
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A window manager that does not answer this request is used as it is.
        windowManagerAnswers(desktop->display_, 3.0);
    }
    return desktop;
}

TestDesktop::~TestDesktop() {
    // Programs from spawn go first, newest first, each with a one-second grace, so clients leave
    // before the window manager, the bus and the X server.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        stop(*it, 1);
    // Then the window manager, the bus and last the X server; a pid of 0 or -1 means it was never
    // started.
    for (pid_t pid : {windowManager_, bus_, server_}) {
        // Each was launched as a process-group leader, so -pid also reaches what it started; pid
        // itself is signalled too in case it had not yet moved into its own group.
        if (pid <= 0) continue;
        ::kill(-pid, SIGTERM);
        ::kill(pid, SIGTERM);
        int status = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        // Waits up to three seconds for the exit, then kills the group and blocks until the
        // process is reaped.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(-pid, SIGKILL);
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::error_code ec;
    // The folder goes last, after every process started here has been signalled and reaped.
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

void TestDesktop::applyToThisProcess() const {
    for (const auto& [name, value] : environment_) {
        // An empty value removes the variable from this process's environment instead of setting
        // it to an empty string.
        if (value.empty())
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }
}

pid_t TestDesktop::spawn(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& extra,
                         const std::filesystem::path& logFile) {
    // An empty argv returns -1 without forking.
    if (argv.empty()) return -1;
    auto env = environment_;
    // extra overrides the desktop's own entries of the same name.
    for (const auto& [name, value] : extra)
        env[name] = value;
    const pid_t pid = launch(argv, env, logFile);
    // Only a started child is recorded, and stop, isRunning and the destructor act only on
    // recorded pids.
    if (pid > 0) children_.push_back(pid);
    return pid;
}

bool TestDesktop::isRunning(pid_t pid) {
    // An untracked pid counts as not running. waitpid returns 0 while the child lives; any other
    // result means it was reaped or cannot be waited on, and it is forgotten, after which stop
    // returns -1 for it.
    if (std::find(children_.begin(), children_.end(), pid) == children_.end()) return false;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == 0) return true;
    children_.erase(std::remove(children_.begin(), children_.end(), pid), children_.end());
    return false;
}

int TestDesktop::stop(pid_t pid, double grace) {
    auto found = std::find(children_.begin(), children_.end(), pid);
    if (found == children_.end()) return -1;
    // Forgotten before signalling, so a second stop of the same pid returns -1.
    children_.erase(found);
    int status = 0;
    // A child that has already exited is reaped, and its status is returned without any signal.
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    ::kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::duration<double>(grace);
    // SIGTERM went to the process alone; only after grace seconds does SIGKILL reach its whole
    // group.
    while (Clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // A raw wait status, to be read with WIFEXITED, WEXITSTATUS and the related macros.
    return status;
}

} // namespace trevlin::testing
