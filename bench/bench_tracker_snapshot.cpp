// Cost of the window tracker's snapshot on a crowded simulated desktop, and the memory the
// tracker keeps per window.
//
//   BM_Snapshot       the whole snapshot: the tracker plus the desktop's port calls
//   BM_PortCallsOnly  the same port calls without the tracker (window list, Spaces, apps,
//                     frontmost, own windows), so the tracker's own cost is the difference
//   BM_RetainedMemory heap bytes kept per tracked window (glibc's allocator statistics)
#include "platform/sim/SimDesktop.h"
#include "tracking/WindowTracker.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <string>

namespace trevlin {
namespace {

constexpr int windowsPerApp = 20;

std::string title(int app, int window) {
    return "Document " + std::to_string(window) + " — Application " + std::to_string(app);
}

// `apps` running apps with 20 windows each, and a started tracker that knows every window.
struct Crowd {
    std::unique_ptr<sim::SimDesktop> desktop = std::make_unique<sim::SimDesktop>();
    std::shared_ptr<WindowTracker> tracker;
    std::vector<sim::SimApp> apps;

    explicit Crowd(int count) {
        for (int a = 0; a < count; ++a)
            apps.push_back(desktop->launch("Application " + std::to_string(a)));
        desktop->settle();
    }

    void startTracker() {
        tracker = WindowTracker::create(desktop->platform(), nullptr, std::nullopt);
        tracker->start();
        desktop->settle();
    }

    std::size_t windows() const { return tracker->windows().size(); }
};

// A realistic mix: most windows on the shown Space, some on another one, a few minimized, and
// one floating palette per app that admission refuses. The windows open after the tracker
// started, so it learns of each one through its notification (a start-up scan sees only the
// shown Space).
Crowd mixedDesktop(int apps) {
    Crowd crowd(apps);
    crowd.startTracker();
    for (std::size_t a = 0; a < crowd.apps.size(); ++a) {
        for (int w = 0; w < windowsPerApp; ++w) {
            sim::WindowOptions options;
            if (w % 5 == 4) options.spaces = std::vector<SpaceId>{2};
            if (w % 7 == 6) options.minimized = true;
            if (w == windowsPerApp - 1) {
                options.layer = 3;
                options.inBackground = true;
            }
            crowd.apps[a].window(title(static_cast<int>(a), w), options);
        }
    }
    crowd.desktop->settle();
    return crowd;
}

void BM_Snapshot(benchmark::State& state) {
    Crowd crowd = mixedDesktop(static_cast<int>(state.range(0)));
    std::size_t items = 0;
    for (auto _ : state) {
        auto snapshot = crowd.tracker->snapshot();
        items = snapshot.size();
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["windows"] = static_cast<double>(crowd.windows());
    state.counters["items"] = static_cast<double>(items);
    state.counters["perWindow"] = benchmark::Counter(static_cast<double>(crowd.windows()),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_Snapshot)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_PortCallsOnly(benchmark::State& state) {
    Crowd crowd = mixedDesktop(static_cast<int>(state.range(0)));
    Platform platform = crowd.desktop->platform();
    std::vector<WindowNumber> numbers;
    for (const auto& [number, window] : crowd.tracker->windows())
        numbers.push_back(number);
    std::vector<Pid> pids;
    for (const auto& [pid, app] : crowd.tracker->apps())
        pids.push_back(pid);

    for (auto _ : state) {
        auto list = platform.windowServer.windowList();
        benchmark::DoNotOptimize(list);
        for (Pid pid : pids)
            benchmark::DoNotOptimize(platform.workspace.application(pid));
        benchmark::DoNotOptimize(platform.workspace.frontmostApplication());
        benchmark::DoNotOptimize(platform.windowServer.displaySpaces());
        for (WindowNumber number : numbers)
            benchmark::DoNotOptimize(platform.windowServer.spacesOfWindow(number));
        benchmark::DoNotOptimize(platform.workspace.application(platform.processes.ownPid()));
        benchmark::DoNotOptimize(platform.ownWindows.windows());
    }
    state.counters["windows"] = static_cast<double>(crowd.windows());
    state.counters["perWindow"] = benchmark::Counter(static_cast<double>(crowd.windows()),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_PortCallsOnly)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// Heap bytes in use grow by what the tracker keeps once it has registered every window. The
// windows are open before the tracker starts and the apps refuse observers, so the desktop keeps
// no per-window subscriptions and the growth is the tracker's alone (its apps included, spread
// over their windows).
void BM_RetainedMemory(benchmark::State& state) {
    double perWindow = 0;
    double windows = 0;
    for (auto _ : state) {
        Crowd crowd(static_cast<int>(state.range(0)));
        for (std::size_t a = 0; a < crowd.apps.size(); ++a) {
            crowd.apps[a].failObserverCreation();
            for (int w = 0; w < windowsPerApp; ++w)
                crowd.apps[a].window(title(static_cast<int>(a), w));
        }
        crowd.desktop->settle();
        malloc_trim(0);
        const auto before = mallinfo2().uordblks;
        crowd.startTracker();
        const auto after = mallinfo2().uordblks;
        windows = static_cast<double>(crowd.windows());
        perWindow = (static_cast<double>(after) - static_cast<double>(before)) / windows;
    }
    state.counters["windows"] = windows;
    state.counters["bytesPerWindow"] = perWindow;
}
BENCHMARK(BM_RetainedMemory)->Arg(50)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace trevlin
