// The window tracker's snapshot on a real X server: 200 client windows over 20 apps (20
// trevlin-x11client processes) on a private Xvfb with openbox, through the X11 backend. Also
// reports the heap the backend and the tracker hold per tracked window, with one icon per app.
#include "platform/PosixProcesses.h"
#include "platform/RunLoopQueue.h"
#include "platform/sim/SimDesktop.h"
#include "platform/x11/X11Desktop.h"
#include "support/TestDesktop.h"
#include "tracking/WindowTracker.h"
#include "trevlin/MemoryDefaults.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Live heap bytes, for the memory figure. The replacements pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long long> liveBytes{0};
// Each allocation adds the block's usable size, which can exceed `n` through allocator rounding,
// so the figures count what the heap really holds. A request for zero bytes still gets a one-byte
// block, so every call returns a distinct pointer.
void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    liveBytes += static_cast<long long>(malloc_usable_size(p));
    return p;
}
// Subtracts the usable size of the same block that operator new added, so each new/delete pair
// nets to zero; a null pointer changes nothing.
void operator delete(void* p) noexcept {
    if (!p) return;
    liveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
// The size argument is ignored and the usable size is subtracted instead, because that is what
// operator new counted.
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace trevlin {
namespace {

// 20 apps with 10 windows each: 200 windows expected from the window manager.
constexpr int apps = 20;
constexpr int windowsPerApp = 10;

class NullLog final : public Log {
public:
    void write(std::string_view) override {}
};

// How many windows the window manager lists, waiting up to a minute for `wanted`.
std::size_t waitForManagedWindows(const std::string& display, std::size_t wanted) {
    // Polls the root window's _NET_CLIENT_LIST: up to 600 tries, 100 ms apart and with no pause
    // before the first, which is about a minute. If the atom cannot be interned, the loop never
    // runs and the result is 0.
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const char name[] = "_NET_CLIENT_LIST";
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::size_t count = 0;
    for (int tries = 0; atom && tries < 600 && count < wanted; ++tries) {
        if (tries) ::usleep(100000);
        auto* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        // The property holds 32-bit window IDs, so the byte length divided by 4 is the window
        // count: 800 bytes gives 200. A missing reply counts as 0.
        count = r ? static_cast<std::size_t>(xcb_get_property_value_length(r)) / 4 : 0;
        std::free(r);
    }
    std::free(atom);
    xcb_disconnect(c);
    return count;
}

// Built once: Xvfb, 20 client processes, the X11 backend and a started tracker. It also holds the
// memory and timing figures. On any failure it keeps `error` and leaves `x11` or `tracker` empty.
struct Crowd {
    std::unique_ptr<testing::TestDesktop> desktop;
    std::vector<pid_t> clients;
    std::vector<FILE*> inputs;
    RunLoopQueue queue;
    NullLog log;
    PosixProcesses processes;
    x11::NoHotKeyControl hotKeys;
    // Supplies the event tap, keyboard layout and own windows for the Platform, which the X11
    // backend here does not provide.
    sim::SimDesktop unused;
    std::unique_ptr<x11::X11Desktop> x11;
    std::shared_ptr<WindowTracker> tracker;
    std::vector<AppIcon> icons;
    long long trackedBytes = 0, iconBytes = 0;
    double secondsToManage = 0; // from the last window asked for to all of them managed
    std::string error;

    Crowd() {
        desktop = testing::TestDesktop::start();
        if (!desktop) {
            error = testing::TestDesktop::lastError();
            return;
        }
        const std::string program = std::string(TREVLIN_BINARY_DIR) + "/tests/trevlin-x11client";
        for (int a = 0; a < apps; ++a) {
            int in[2];
            if (::pipe(in) != 0) break;
            const pid_t pid = ::fork();
            // Child: stdin from the pipe, stdout to /dev/null, DISPLAY set to the private server.
            // It exits with 127 if the client program cannot be executed.
            if (pid == 0) {
                ::dup2(in[0], STDIN_FILENO);
                ::close(in[0]), ::close(in[1]);
                std::freopen("/dev/null", "w", stdout);
                ::setenv("DISPLAY", desktop->display().c_str(), 1);
                ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::close(in[0]);
            clients.push_back(pid);
            FILE* f = ::fdopen(in[1], "w");
            inputs.push_back(f);
            // One command line per window. For a=3, w=2 this gives "open w2
            // title=App\s3\swindow\s2 class=app3,App3 icon=16x16,48x48", and the flush sends all
            // ten at once.
            for (int w = 0; w < windowsPerApp; ++w)
                std::fprintf(f, "open w%d title=App\\s%d\\swindow\\s%d class=app%d,App%d icon=16x16,48x48\n",
                             w, a, w, a, a);
            std::fflush(f);
        }
        // openbox places each new window against all the others, so taking over 200 of them
        // on a loaded machine takes far longer than a fixed pause: wait for its client list.
        const auto waitStart = std::chrono::steady_clock::now();
        const std::size_t managed = waitForManagedWindows(desktop->display(), apps * windowsPerApp);
        secondsToManage =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStart).count();
        // With fewer than 200 managed, `x11` stays empty, so both benchmarks skip with this
        // message.
        if (managed < apps * windowsPerApp) {
            error = "the window manager managed only " + std::to_string(managed) + " windows";
            return;
        }
        // Taken after the clients are up, so the difference covers the connection, the tracker's
        // start and the first snapshot.
        const long long before = liveBytes;
        x11::X11Desktop::Options options;
        options.display = desktop->display();
        options.applicationFolders = std::vector<std::filesystem::path>{};
        x11 = x11::X11Desktop::connect(queue, log, processes, hotKeys, options);
        if (!x11) {
            error = x11::X11Desktop::lastError();
            return;
        }
        Platform platform{x11->accessibility(), x11->windowServer(), x11->workspace(),
                          unused.eventTap(),    queue,               processes,
                          x11->screens(),       x11->pointer(),      unused.keyboardLayout(),
                          log,                  unused.ownWindows()};
        tracker = WindowTracker::create(platform, nullptr, std::nullopt);
        tracker->start();
        // Half a second of the queue lets the tracker handle its pending events before the
        // measured snapshot.
        queue.runFor(0.5);
        tracker->snapshot();
        trackedBytes = liveBytes - before;
        // The icons stay in `icons`, so their bytes are still live when the difference is read.
        const long long beforeIcons = liveBytes;
        for (const auto& [pid, app] : tracker->apps())
            if (auto icon = x11->workspace().icon(pid)) icons.push_back(std::move(*icon));
        iconBytes = liveBytes - beforeIcons;
    }
    // The tracker goes before the backend it was created on. The pipes close before the clients
    // are sent SIGTERM and reaped.
    ~Crowd() {
        tracker.reset();
        x11.reset();
        for (FILE* f : inputs)
            std::fclose(f);
        for (pid_t pid : clients) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Function-local static: both benchmarks share one Crowd, set up on first use and destroyed at
// exit.
Crowd& crowd() {
    static Crowd c;
    return c;
}

void BM_X11Snapshot(benchmark::State& state) {
    Crowd& c = crowd();
    if (!c.tracker) {
        state.SkipWithError(("no desktop: " + c.error).c_str());
        return;
    }
    std::size_t windows = 0;
    for (auto _ : state) {
        auto items = c.tracker->snapshot();
        windows = items.size();
        benchmark::DoNotOptimize(items);
    }
    // At least 1, so the per-window counters never divide by zero.
    const double tracked = static_cast<double>(std::max<std::size_t>(c.tracker->windows().size(), 1));
    state.counters["items"] = static_cast<double>(windows);
    state.counters["trackedWindows"] = static_cast<double>(c.tracker->windows().size());
    state.counters["bytesPerWindow"] = static_cast<double>(c.trackedBytes) / tracked;
    state.counters["iconBytesPerWindow"] = static_cast<double>(c.iconBytes) / tracked;
    state.counters["secondsToManage"] = c.secondsToManage;
}
BENCHMARK(BM_X11Snapshot)->Unit(benchmark::kMillisecond);

void BM_X11WindowList(benchmark::State& state) {
    Crowd& c = crowd();
    if (!c.x11) {
        state.SkipWithError(("no desktop: " + c.error).c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(c.x11->windowServer().windowList());
}
BENCHMARK(BM_X11WindowList)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace trevlin
