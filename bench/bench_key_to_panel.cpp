// From a switcher shortcut's key-down entering the tap callback to the panel model holding the
// list (tracker snapshot, recent list, panel writes), on a simulated desktop with many windows;
// and the router's cost for a key that is not Trevlin's.
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimPanelWindow.h"
#include "switcher/SwitcherController.h"
#include "tracking/WindowTracker.h"
#include "trevlin/MemoryDefaults.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace trevlin {
namespace {

constexpr int windowsPerApp = 20;

struct Desktop {
    explicit Desktop(int windows) {
        const int apps = (windows + windowsPerApp - 1) / windowsPerApp;
        int opened = 0;
        for (int a = 0; a < apps; ++a) {
            sim::SimApp app = desktop.launch("App " + std::to_string(a));
            for (int w = 0; w < windowsPerApp && opened < windows; ++w, ++opened)
                app.window("Document " + std::to_string(w) + " of app " + std::to_string(a));
        }
        tracker = WindowTracker::create(desktop.platform(), defaults, std::nullopt);
        tracker->start();
        desktop.settle();
        controller = SwitcherController::create(desktop.platform(), panelWindow, tracker, defaults,
                                                std::nullopt);
        controller->startTap();
    }

    static TapEvent keyDown(VirtualKeyCode key, std::uint64_t flags) {
        TapEvent e;
        e.type = TapEventType::keyDown;
        e.keyCode = key;
        e.flags = flags;
        return e;
    }

    sim::SimDesktop desktop;
    sim::SimPanelWindow panelWindow;
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<WindowTracker> tracker;
    std::shared_ptr<SwitcherController> controller;
};

void BM_KeyToPanel(benchmark::State& state) {
    Desktop d(static_cast<int>(state.range(0)));
    const std::uint64_t command = eventFlags::command | eventFlags::leftCommandDevice;
    const TapEvent commandTab = Desktop::keyDown(48, command);
    const TapEvent escape = Desktop::keyDown(53, command);
    KeyboardTap& tap = d.controller->tap();
    for (auto _ : state) {
        tap.callback(commandTab);
        benchmark::DoNotOptimize(d.controller->model().items().data());
        state.PauseTiming();
        if (d.controller->model().items().size() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("the panel does not list every window");
        tap.callback(escape);
        d.desktop.advance(0.2); // lets the cancelled delayed show drain from the queue
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeyToPanel)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RouterPassesAPlainLetter(benchmark::State& state) {
    Desktop d(20);
    const TapEvent letter = Desktop::keyDown(0, 0); // a
    SwitcherController& controller = *d.controller;
    for (auto _ : state) {
        const bool swallowed = controller.handle(TapEventType::keyDown, letter);
        benchmark::DoNotOptimize(swallowed);
    }
}
BENCHMARK(BM_RouterPassesAPlainLetter)->Unit(benchmark::kNanosecond);

// The tracker's share of the first benchmark: the snapshot alone.
void BM_SnapshotAlone(benchmark::State& state) {
    Desktop d(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto items = d.tracker->snapshot();
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_SnapshotAlone)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace trevlin
