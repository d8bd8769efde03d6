// From the panel controller's show (the moment the switcher asks for the panel) to the end of the
// panel window's first paint on a real X server: Xvfb with openbox, 20 rows, the window made and
// warmed up once at start-up as the program does. Also the cost of one selection step while shown
// (the scene rebuilt and repainted). The key press itself is not in here: the X11 backend's raw
// key event adds its own share (see bench/key_to_first_paint.sh).
#include "panel/PanelController.h"
#include "platform/sim/SimDesktop.h"
#include "support/TestDesktop.h"
#include "ui/QtPanelWindow.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace trevlin;

struct Stage {
    std::unique_ptr<testing::TestDesktop> x;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<sim::SimDesktop> desktop;
    std::unique_ptr<ui::QtPanelWindow> window;
    std::unique_ptr<PanelController> controller;
    Settings settings;
};

Stage* stage() {
    static Stage* s = [] {
        auto* st = new Stage;
        st->x = testing::TestDesktop::start({.windowManager = "openbox"});
        if (!st->x) return st;
        st->x->applyToThisProcess();
        static int argc = 1;
        static char name[] = "bench_ui_panel_show";
        static char* argv[] = {name, nullptr};
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        st->app = std::make_unique<QApplication>(argc, argv);
        st->desktop = std::make_unique<sim::SimDesktop>();
        st->window = std::make_unique<ui::QtPanelWindow>();
        st->window->prepareFirstShow();
        st->controller = std::make_unique<PanelController>(st->desktop->platform(), *st->window);
        std::vector<SwitcherItem> items;
        for (int i = 0; i < 20; ++i) {
            SwitcherItem::Fields f;
            f.windowID = static_cast<std::uint32_t>(100 + i);
            f.pid = 1000 + i % 5;
            f.appID = "app" + std::to_string(i % 5);
            f.appName = "Application " + std::to_string(i % 5);
            f.title = "Window number " + std::to_string(i) + " \u2014 a document with a title";
            f.number = i + 1;
            items.emplace_back(f);
        }
        st->controller->model().setItems(std::move(items));
        st->controller->model().setSelection(1);
        return st;
    }();
    return s;
}

void waitForPaint(ui::QtPanelWindow& window, std::uint64_t before) {
    while (window.paintCount() == before)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void BM_ShowToFirstPaint(benchmark::State& state) {
    Stage* s = stage();
    if (!s->app) {
        state.SkipWithError(("no X server: " + testing::TestDesktop::lastError()).c_str());
        return;
    }
    for (auto _ : state) {
        const std::uint64_t before = s->window->paintCount();
        QElapsedTimer timer;
        timer.start();
        s->controller->show(s->settings);
        waitForPaint(*s->window, before);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        s->controller->orderOut();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_StepWhileShown(benchmark::State& state) {
    Stage* s = stage();
    if (!s->app) {
        state.SkipWithError("no X server");
        return;
    }
    s->controller->show(s->settings);
    waitForPaint(*s->window, s->window->paintCount());
    int selection = 1;
    for (auto _ : state) {
        selection = (selection + 1) % 20;
        const std::uint64_t before = s->window->paintCount();
        QElapsedTimer timer;
        timer.start();
        // No animation: the step's cost is the layout and one full paint.
        s->controller->model().setSelection(selection);
        waitForPaint(*s->window, before);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    s->controller->orderOut();
}
BENCHMARK(BM_StepWhileShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
