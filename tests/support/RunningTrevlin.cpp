/*
 * Runs the real trevlin program on a private test desktop for end-to-end tests. `start` builds
 * everything in a fixed order: the desktop with openbox, an XCB connection to its display, the
 * optional openbox configuration and stored settings, an optional trayer host, and the test
 * windows opened by a trevlin-x11client child that is driven over two pipes. Trevlin itself comes
 * last, and it counts as ready only once its log holds the ready line and Alt-Tab can no longer be
 * grabbed. After that, the single connection reads window-manager state, caches interned atoms in
 * `atoms_`, and sends synthetic keys and clicks through XTEST. A pid at or below zero in
 * `trevlin_`, `client_` or `tray_` means that process is not running.
 */
#include "support/RunningTrevlin.h"

#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace trevlin::testing {

namespace fs = std::filesystem;

namespace {

// `launch` treats the appearance of this text anywhere in trevlin's log as the sign that trevlin
// is ready.
constexpr const char* readyLine = "Trevlin: ready";

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A child with the desktop's environment, ended with the test process; -1 when it did not start.
pid_t forkWithEnvironment(const std::map<std::string, std::string>& environment,
                          const std::vector<std::string>& argv, int in, int out) {
    // In the parent, fork returns the child's pid, or -1 on failure, and either is passed back
    // unchanged; only the child runs the lines below.
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The third argument 1 overwrites inherited variables, so the given map wins over whatever the
    // test process had.
    for (const auto& [name, value] : environment)
        ::setenv(name.c_str(), value.c_str(), 1);
    // A negative descriptor leaves the inherited stream in place, which is how callers keep the
    // test's own stdin or stdout.
    if (in >= 0) ::dup2(in, STDIN_FILENO);
    if (out >= 0) ::dup2(out, STDOUT_FILENO);
    // execvp wants a null-terminated array of mutable pointers; these borrow the strings in
    // `argv`, which stay alive because exec replaces the image or the child exits.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // If execvp returns, the child leaves with status 127 through _exit, so it never runs the test
    // process's exit handlers or flushes its copied streams.
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

} // namespace

// `watchdogs` also uses this path to recognise watchdog command lines, so it must match exactly
// what `launch` starts.
fs::path RunningTrevlin::program() {
    return fs::path(TREVLIN_BINARY_DIR) / "tools" / "trevlin" / "trevlin";
}

// The condition is checked before the deadline, so it runs at least once even with `seconds` at 0;
// 5 seconds at 10 ms steps allows roughly 500 checks.
bool RunningTrevlin::waitUntil(const std::function<bool()>& condition, double seconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Any failure returns null with `error` set; `noDisplay` is set only when the desktop or the
// connection to it fails, so callers can tell a skip from a failure. The partly built object is
// then destroyed, and its destructor undoes whatever was already set.
std::unique_ptr<RunningTrevlin> RunningTrevlin::start(const Options& options, std::string& error,
                                                      bool& noDisplay) {
    noDisplay = false;
    auto t = std::unique_ptr<RunningTrevlin>(new RunningTrevlin);
    t->desktop_ = TestDesktop::start({.windowManager = "openbox"});
    if (!t->desktop_) {
        error = TestDesktop::lastError();
        noDisplay = true;
        return nullptr;
    }
    // xcb_connect hands back a connection object even when it fails, so only the error check
    // tells; `c_` is kept either way so the destructor disconnects it.
    t->c_ = xcb_connect(t->display().c_str(), nullptr);
    if (xcb_connection_has_error(t->c_)) {
        error = "cannot connect to " + t->display();
        noDisplay = true;
        return nullptr;
    }
    // Uses the first screen's root window.
    t->root_ = xcb_setup_roots_iterator(xcb_get_setup(t->c_)).data->root;
    t->environment_ = options.environment;
    t->logFile_ = t->desktop_->home() / "trevlin.log";

    // After writing rc.xml, openbox is asked to reconfigure. The first wait only lets that helper
    // process exit, and its result is ignored. The second wait requires Alt-Tab to be grabbed
    // again, so a configuration that does not bind Alt-Tab makes `start` fail.
    if (!options.openboxRc.empty()) {
        const fs::path rc = t->desktop_->home() / ".config/openbox/rc.xml";
        fs::create_directories(rc.parent_path());
        std::ofstream(rc, std::ios::binary) << options.openboxRc;
        const pid_t reconfigure = t->desktop_->spawn({"openbox", "--reconfigure"});
        waitUntil([&] { return !t->desktop_->isRunning(reconfigure); });
        if (!waitUntil([&] { return !t->altTabFree(); })) {
            error = "openbox did not take Alt-Tab from " + rc.string();
            return nullptr;
        }
    }
    // Written before trevlin is launched, so the file already exists when trevlin starts.
    if (!options.settings.empty()) {
        const fs::path domain = t->desktop_->home() / ".config/trevlin/app.trevlin.mac.json";
        fs::create_directories(domain.parent_path());
        std::ofstream(domain, std::ios::binary) << options.settings;
    }
    if (options.tray) {
        // Places the tray host at the bottom right, 120 by 32 pixels.
        t->tray_ = t->desktop_->spawn({"trayer", "--edge", "bottom", "--align", "right",
                                       "--widthtype", "pixel", "--width", "120", "--height",
                                       "32"});
        if (t->tray_ < 0) {
            error = "trayer did not start";
            return nullptr;
        }
        // trayer owns the system tray selection once it is ready for icons.
        const xcb_atom_t selection = t->atom("_NET_SYSTEM_TRAY_S0");
        // Each poll asks for the selection owner and frees the reply; a missing reply counts as
        // not owned.
        const bool owned = waitUntil([&] {
            auto* r = xcb_get_selection_owner_reply(
                t->c_, xcb_get_selection_owner(t->c_, selection), nullptr);
            const bool has = r && r->owner != XCB_NONE;
            std::free(r);
            return has;
        });
        if (!owned) {
            error = "trayer never took the system tray";
            return nullptr;
        }
    }
    // The windows open before trevlin launches, so trevlin starts with the last of them active.
    if (!t->openWindows(options.windows, error)) return nullptr;
    if (!t->launch(error)) return nullptr;
    return t;
}

RunningTrevlin::~RunningTrevlin() {
    // The 5-second grace applies only while the desktop exists. The client's input pipe is closed
    // before SIGTERM, so it also sees end of file, and waitpid reaps it so no zombie is left.
    if (trevlin_ > 0 && desktop_) terminate(5);
    // Watchdogs left by a killed trevlin end on their own once they restored; never wait here.
    if (client_ > 0) {
        ::close(toClient_);
        ::kill(client_, SIGTERM);
        ::waitpid(client_, nullptr, 0);
    }
    // Closed only after the client has been reaped.
    if (fromClient_ >= 0) ::close(fromClient_);
    // Disconnects last, after trevlin and the client have ended.
    if (c_) xcb_disconnect(c_);
}

// `in` carries commands to the client's stdin and `out` carries its answers back. The parent
// closes the child's ends so that only the child's copies keep the read end from seeing end of
// file.
bool RunningTrevlin::openWindows(const std::vector<Window>& windows, std::string& error) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) {
        error = "no pipes";
        return false;
    }
    client_ = forkWithEnvironment(desktop_->environment(),
                                  {fs::path(TREVLIN_BINARY_DIR) / "tests" / "trevlin-x11client"},
                                  in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    toClient_ = in[1];
    fromClient_ = out[0];
    // An empty command sends nothing and only reads the client's first line, which must begin with
    // "ready".
    if (client_ < 0 || clientCommand("").rfind("ready", 0) != 0) {
        error = "trevlin-x11client did not start";
        return false;
    }
    for (const Window& w : windows) {
        std::string title;
        // Spaces are escaped so the title stays one word on the command line, e.g. "Alpha notes"
        // is sent as "Alpha\snotes".
        for (char ch : w.title)
            title += ch == ' ' ? std::string("\\s") : std::string(1, ch);
        const std::string answer = clientCommand("open " + w.name + " title=" + title);
        // A good answer starts with "ok ", and its last space-separated word is the decimal window
        // id.
        const auto space = answer.rfind(' ');
        if (answer.rfind("ok ", 0) != 0 || space == std::string::npos) {
            error = "could not open window " + w.name + ": " + answer;
            return false;
        }
        windows_[w.name] = static_cast<xcb_window_t>(std::stoul(answer.substr(space + 1)));
        // Each new window is activated in turn, so the last one opened is the active one.
        const xcb_window_t id = windows_[w.name];
        // First openbox gets a chance to activate the new window on its own; only if it does not
        // is an explicit activation requested, followed by a second wait.
        if (!waitUntil([&] { return activeWindow() == id; })) activate(w.name);
        if (!waitUntil([&] { return activeWindow() == id; })) {
            error = "openbox never activated " + w.name;
            return false;
        }
    }
    return true;
}

// Returns one answer line, or an empty string when the write fails, nothing arrives within 10
// seconds, or the read fails or hits end of file. Lines starting with "closed " are skipped, so
// they never stand as the answer to a command. Bytes after a newline stay in `clientBuffer_` for
// the next call.
std::string RunningTrevlin::clientCommand(const std::string& line) {
    if (!line.empty()) {
        const std::string sent = line + "\n";
        if (::write(toClient_, sent.data(), sent.size()) < 0) return {};
    }
    while (true) {
        const auto end = clientBuffer_.find('\n');
        if (end != std::string::npos) {
            std::string answer = clientBuffer_.substr(0, end);
            clientBuffer_.erase(0, end + 1);
            if (answer.rfind("closed ", 0) == 0) continue;
            return answer;
        }
        pollfd fd{fromClient_, POLLIN, 0};
        if (::poll(&fd, 1, 10000) <= 0) return {};
        char chunk[1024];
        const ssize_t n = ::read(fromClient_, chunk, sizeof chunk);
        if (n <= 0) return {};
        clientBuffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

bool RunningTrevlin::launch(std::string& error) {
    // Truncating the log first means the readiness check sees only this run's output, which
    // matters when `launch` runs again after `kill` or `terminate`.
    std::ofstream(logFile_, std::ios::trunc).flush();
    // As the session starts it at login: a launch by the user would greet them with the
    // preferences, which take the focus.
    trevlin_ = desktop_->spawn({program().string(), "--autostart", "--verbose"}, environment_,
                               logFile_);
    if (trevlin_ < 0) {
        error = "trevlin did not start";
        return false;
    }
    // The wait also ends if trevlin exits, so an early crash fails at once instead of after the
    // full 30 seconds.
    const bool ready = waitUntil(
        [&] { return log().find(readyLine) != std::string::npos || !isRunning(); }, 30);
    // The wait may have ended because trevlin exited, so it is checked again here.
    if (!ready || !isRunning()) {
        error = "trevlin never got ready; its log:\n" + log();
        return false;
    }
    // The keyboard takes its grabs once the window manager let go of the chords.
    if (!waitUntil([&] { return !altTabFree(); }, 10)) {
        error = "trevlin never took Alt-Tab; its log:\n" + log();
        return false;
    }
    return true;
}

std::string RunningTrevlin::log() const { return readFile(logFile_); }

int RunningTrevlin::terminate(double grace) {
    if (trevlin_ <= 0) return -1;
    // `trevlin_` is reset whatever the status, so neither the destructor nor a later call stops
    // the same pid twice.
    const int status = desktop_->stop(trevlin_, grace);
    trevlin_ = -1;
    return status;
}

// Waits up to the default 5 seconds for the desktop to see the process gone; `trevlin_` is reset
// even if that wait times out.
void RunningTrevlin::kill() {
    if (trevlin_ <= 0) return;
    ::kill(trevlin_, SIGKILL);
    waitUntil([&] { return !desktop_->isRunning(trevlin_); });
    trevlin_ = -1;
}

bool RunningTrevlin::isRunning() { return trevlin_ > 0 && desktop_->isRunning(trevlin_); }

// Scans every all-digit entry in /proc. The NUL separators in cmdline become spaces, including the
// trailing one, so for pid 4321 a match is exactly "<program> --watchdog 4321 ". A process that
// vanishes mid-scan reads as empty and does not match.
std::vector<pid_t> RunningTrevlin::watchdogs() const {
    std::vector<pid_t> found;
    if (trevlin_ <= 0) return found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline = readFile(entry.path() / "cmdline");
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        if (cmdline == program().string() + " --watchdog " + std::to_string(trevlin_) + " ")
            found.push_back(std::stoi(name));
    }
    return found;
}

int RunningTrevlin::launchAgain(double seconds) {
    // Starts from the desktop's environment with the test's extra variables laid over it, the same
    // overlay trevlin got.
    auto environment = desktop_->environment();
    for (const auto& [name, value] : environment_)
        environment[name] = value;
    const int quiet = ::open("/dev/null", O_RDWR);
    // Both stdin and stdout go to /dev/null while stderr stays inherited; if the open fails, the
    // negative descriptor makes the child keep both streams.
    const pid_t second = forkWithEnvironment(environment, {program().string()}, quiet, quiet);
    ::close(quiet);
    if (second < 0) return -1;
    int status = -1;
    // With WNOHANG, waitpid returns 0 while the child still runs, so `status` is filled only once
    // it has ended.
    const bool ended = waitUntil([&] { return ::waitpid(second, &status, WNOHANG) == second; },
                                 seconds);
    if (!ended) {
        ::kill(second, SIGKILL);
        ::waitpid(second, nullptr, 0);
        return -1;
    }
    // A normal exit gives its code; a signal gives 128 plus its number, as a shell reports it,
    // e.g. 11 gives 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

xcb_window_t RunningTrevlin::window(const std::string& name) const {
    const auto found = windows_.find(name);
    // Unknown names give 0.
    return found == windows_.end() ? 0 : found->second;
}

// The client's answer line is read and discarded.
void RunningTrevlin::activate(const std::string& name) { clientCommand("activate " + name); }

xcb_atom_t RunningTrevlin::atom(const char* name) {
    // Failed lookups are cached as XCB_ATOM_NONE too, so they are never retried.
    if (const auto found = atoms_.find(name); found != atoms_.end()) return found->second;
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    atoms_[name] = a;
    return a;
}

// Asks for up to 4096 32-bit units, i.e. 16384 bytes, of any type. A missing property gives
// nullopt, while a present but empty one gives "".
std::optional<std::string> RunningTrevlin::textProperty(xcb_window_t window, xcb_atom_t property) {
    auto* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    if (!r || r->type == XCB_NONE) {
        std::free(r);
        return std::nullopt;
    }
    std::string text(static_cast<const char*>(xcb_get_property_value(r)),
                     static_cast<std::size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return text;
}

xcb_window_t RunningTrevlin::activeWindow() {
    auto* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t active = 0;
    // Anything other than exactly one 4-byte window value counts as no active window.
    if (r && xcb_get_property_value_length(r) == 4)
        active = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    std::free(r);
    return active;
}

xcb_window_t RunningTrevlin::focusWindow() {
    auto* r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
    // Returns the server's focus value as is, or 0 when there is no reply.
    const xcb_window_t focus = r ? r->focus : 0;
    std::free(r);
    return focus;
}

std::string RunningTrevlin::activeName() {
    const xcb_window_t active = activeWindow();
    // Only windows the test opened have names; any other active window gives "".
    for (const auto& [name, id] : windows_)
        if (id == active) return name;
    return {};
}

// Only the root's children and their children are searched, in the order query-tree returns them,
// so deeper windows are missed. A window counts when its _NET_WM_PID is exactly 4 bytes and equals
// `trevlin_`.
std::vector<RunningTrevlin::OwnWindow> RunningTrevlin::ownWindows() {
    std::vector<OwnWindow> found;
    if (trevlin_ <= 0) return found;
    // Managed windows sit inside the window manager's frames: look two levels down.
    std::vector<xcb_window_t> candidates;
    auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
    if (!tree) return found;
    const xcb_window_t* top = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        candidates.push_back(top[i]);
        if (auto* inner = xcb_query_tree_reply(c_, xcb_query_tree(c_, top[i]), nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(inner);
            candidates.insert(candidates.end(), children,
                              children + xcb_query_tree_children_length(inner));
            std::free(inner);
        }
    }
    std::free(tree);
    for (const xcb_window_t w : candidates) {
        const auto pid = textProperty(w, atom("_NET_WM_PID"));
        if (!pid || pid->size() != 4) continue;
        std::uint32_t value = 0;
        std::memcpy(&value, pid->data(), 4);
        if (static_cast<pid_t>(value) != trevlin_) continue;
        OwnWindow own;
        own.id = w;
        own.title = textProperty(w, atom("_NET_WM_NAME")).value_or("");
        auto* attributes =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        if (attributes) {
            own.mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            own.overrideRedirect = attributes->override_redirect;
        }
        std::free(attributes);
        auto* at = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0),
                                                   nullptr);
        auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        // Position is in root coordinates and size comes from the geometry; both stay 0 if either
        // reply is missing.
        if (at && geometry) {
            own.x = at->dst_x, own.y = at->dst_y;
            own.width = geometry->width, own.height = geometry->height;
        }
        std::free(at);
        std::free(geometry);
        found.push_back(own);
    }
    return found;
}

std::optional<RunningTrevlin::OwnWindow>
RunningTrevlin::mappedOwnWindow(const std::function<bool(const OwnWindow&)>& match) {
    // The first match in the candidate order that `ownWindows` builds.
    for (const OwnWindow& w : ownWindows())
        if (w.mapped && match(w)) return w;
    return std::nullopt;
}

std::optional<std::pair<int, int>> RunningTrevlin::trayIconCentre() {
    // Walks the whole tree depth-first, with the vector used as a stack. A window qualifies when
    // its pid is trevlin's and its parent is not the root. The first qualifying window that is
    // viewable and wider than one pixel gives the centre, e.g. one at (1800,1048) sized 24x24
    // gives (1812,1060).
    if (tray_ <= 0 || trevlin_ <= 0) return std::nullopt;
    // The icon is trevlin's window inside trayer's: find windows of trevlin's below any level.
    std::vector<xcb_window_t> queue{root_};
    while (!queue.empty()) {
        const xcb_window_t w = queue.back();
        queue.pop_back();
        if (w != root_) {
            const auto pid = textProperty(w, atom("_NET_WM_PID"));
            std::uint32_t value = 0;
            if (pid && pid->size() == 4) std::memcpy(&value, pid->data(), 4);
            auto* parent = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
            const bool embedded = parent && parent->parent != root_;
            std::free(parent);
            if (static_cast<pid_t>(value) == trevlin_ && embedded) {
                auto* attributes =
                    xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
                const bool viewable =
                    attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attributes);
                auto* at = xcb_translate_coordinates_reply(
                    c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr);
                auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
                std::optional<std::pair<int, int>> centre;
                if (viewable && at && geometry && geometry->width > 1)
                    centre = std::pair{at->dst_x + geometry->width / 2,
                                       at->dst_y + geometry->height / 2};
                std::free(at);
                std::free(geometry);
                if (centre) return centre;
            }
        }
        if (auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            queue.insert(queue.end(), children, children + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
    }
    return std::nullopt;
}

void RunningTrevlin::press(std::uint8_t key) {
    // The flush sends the event now but does not wait for the server; `sync` does that.
    xcb_test_fake_input(c_, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
}

void RunningTrevlin::release(std::uint8_t key) {
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
}

void RunningTrevlin::type(const std::string& text) {
    // Positions of the U.S. layout's letter and digit rows.
    static const std::string rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    // A keycode is its row's first code plus the index in the row, e.g. 'e' is index 2 of
    // "qwertyuiop", giving 24 + 2 = 26. Characters found in no row, such as capitals or
    // punctuation, are skipped silently.
    static const std::uint8_t firsts[] = {10, 24, 38, 52};
    for (const char ch : text) {
        if (ch == ' ') {
            tap(keycode::space);
            continue;
        }
        for (int row = 0; row < 4; ++row) {
            if (const auto at = rows[row].find(ch); at != std::string::npos) {
                tap(static_cast<std::uint8_t>(firsts[row] + at));
                break;
            }
        }
    }
}

void RunningTrevlin::click(int x, int y, std::uint8_t button) {
    // Moves the pointer in root coordinates, cut to 16 bits, then presses and releases the button
    // there.
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
}

void RunningTrevlin::sync() {
    // A round trip: the reply can only come after the server has handled every earlier request on
    // this connection.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

fs::path RunningTrevlin::openboxRcFile() {
    // openbox names its file only when started with --config-file; otherwise it reads the
    // user's own file, or the system's.
    if (auto named = textProperty(root_, atom("_OB_CONFIG_FILE")); named && !named->empty())
        return *named;
    const fs::path user = desktop_->home() / ".config/openbox/rc.xml";
    return fs::exists(user) ? user : fs::path("/etc/xdg/openbox/rc.xml");
}

std::string RunningTrevlin::openboxRcText() { return readFile(openboxRcFile()); }

bool RunningTrevlin::altTabFree() {
    // Probes by grabbing Alt+Tab (exactly Mod1, no other modifiers) on the root. A failed grab
    // means another client holds it, and a grab that succeeds is released at once so the probe
    // leaves nothing behind.
    xcb_generic_error_t* error = xcb_request_check(
        c_, xcb_grab_key_checked(c_, 0, root_, XCB_MOD_MASK_1, keycode::tab, XCB_GRAB_MODE_ASYNC,
                                 XCB_GRAB_MODE_ASYNC));
    const bool free = error == nullptr;
    std::free(error);
    if (free) xcb_ungrab_key(c_, keycode::tab, root_, XCB_MOD_MASK_1);
    xcb_flush(c_);
    return free;
}

} // namespace trevlin::testing
