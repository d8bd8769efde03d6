// From Alt-Tab's key-press on a real X server to the router's verdict on the main queue, with 200
// windows tracked. The keys are typed with XTEST on a private Xvfb with openbox and reach the
// router through the X11 keyboard (passive grab, input thread, main queue); the windows are the
// simulated desktop's (the real windows side needs 200 client processes to populate, which says
// nothing about the keyboard's path). The clock starts just before the XTEST request is sent, so
// the figure is an upper bound of the time from the raw key-press to the verdict.
#include "platform/ForwardingEventTap.h"
#include "x11/KeyboardTestDesktop.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

namespace trevlin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int apps = 20;
constexpr int windowsPerApp = 10;

/// The X11 keyboard seen by the controller, noting when the router answered a Tab key-down.
class TimedTap final : public ForwardingEventTap {
public:
    TimedTap(EventTap& inner, RunLoopQueue& queue) : ForwardingEventTap(inner), queue_(queue) {}

    std::optional<Clock::time_point> answered;

    std::optional<Id> create(TapCallback callback) override {
        return inner().create([this, callback = std::move(callback)](const TapEvent& e) {
            const TapVerdict verdict = callback(e);
            if (e.type == TapEventType::keyDown && e.keyCode == tabKeyCode && !answered) {
                answered = Clock::now();
                queue_.stop();
            }
            return verdict;
        });
    }

private:
    static constexpr VirtualKeyCode tabKeyCode = 48;
    RunLoopQueue& queue_;
};

struct Bench {
    std::unique_ptr<testing::KeyboardDesktop> d;
    std::unique_ptr<TimedTap> tap;
    std::string error;

    Bench() {
        d = testing::KeyboardDesktop::start(error);
        if (!d) return;
        for (int a = 0; a < apps; ++a) {
            sim::SimApp app = d->desktop->launch("App " + std::to_string(a));
            for (int w = 0; w < windowsPerApp; ++w)
                app.window("Document " + std::to_string(w) + " of app " + std::to_string(a))
                    .focus();
        }
        tap = std::make_unique<TimedTap>(*d->keyboard, d->queue);
        d->server = std::make_unique<testing::HotKeysOnX11>(d->desktop->windowServer(), *d->keyboard);
        const Platform p = d->desktop->platform();
        d->platform = std::make_unique<Platform>(Platform{
            p.accessibility, *d->server, p.workspace, *tap, d->queue, p.processes, p.screens,
            p.pointer, *d->keyboard, d->log, p.ownWindows});
        d->tracker = WindowTracker::create(*d->platform, d->defaults, std::nullopt);
        d->tracker->start();
        d->pump(0.2);
        d->controller = SwitcherController::create(
            *d->platform, d->panelWindow, d->tracker, d->defaults,
            HotKeyJournal(d->journalFolder() / "disabled-hotkeys.json"));
        if (!d->controller->startTap()) error = "the switcher's tap did not start";
        d->pump(0.2);
    }
};

void BM_X11AltTabToVerdict(benchmark::State& state) {
    static Bench b;
    if (!b.d || !b.error.empty()) {
        state.SkipWithError(("no keyboard desktop: " + b.error).c_str());
        return;
    }
    testing::KeyboardDesktop& d = *b.d;
    using namespace testing::xkey;
    const std::size_t tracked = d.tracker->snapshot().size();
    for (auto _ : state) {
        d.type([](testing::Typist& t) { t.down(leftAlt); }, 0.01);
        b.tap->answered.reset();
        const Clock::time_point sent = Clock::now();
        d.typist->down(tab);
        for (int i = 0; i < 200 && !b.tap->answered; ++i)
            d.queue.runFor(0.01);
        if (!b.tap->answered) {
            state.SkipWithError("the router never answered Alt-Tab");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*b.tap->answered - sent).count());
        // A quick Alt-Tab: the switch happens on the release; then the next round starts idle.
        d.type([](testing::Typist& t) { t.up(tab).up(leftAlt); }, 0.05);
    }
    state.counters["windows"] = static_cast<double>(tracked);
}
BENCHMARK(BM_X11AltTabToVerdict)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(201) // the median of single key-presses
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace trevlin
