// Cost of turning a tracker snapshot into a switcher's list: numbering the snapshot and building
// the most-recently-used list, over snapshots of realistic shape.
#include "trevlin/NumberAssigner.h"
#include "trevlin/RecentList.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <random>

using namespace trevlin;

namespace {

// A long-running process keeps its heap warm: after the first large list, the allocator reuses
// the same pages. Without this, each iteration would hand its megabytes back to the kernel and
// fault them in again, and the figures would show the host's page-fault cost instead of ours.
const bool warmHeap = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return true;
}();

// About eight windows per app, a tenth of the apps without windows, some windows minimized,
// some apps hidden, some windows on other Spaces; titles of typical length; recency stamps
// shuffled the way a long session leaves them.
std::vector<SwitcherItem> snapshot(std::size_t count) {
    std::mt19937 random(42);
    std::vector<SwitcherItem> items;
    items.reserve(count);
    std::int64_t clock = 0;
    std::int32_t pid = 100;
    while (items.size() < count) {
        ++pid;
        const std::int64_t appOrder = ++clock;
        const bool hidden = random() % 10 == 0;
        const bool active = pid == 105;
        const std::string appID = "com.example.application" + std::to_string(pid);
        const std::string appName = "Application " + std::to_string(pid);
        if (random() % 10 == 0) {
            items.push_back(SwitcherItem({.pid = pid,
                                          .appID = appID,
                                          .appName = appName,
                                          .isAppHidden = hidden,
                                          .isActiveApp = active,
                                          .appOrder = appOrder}));
            continue;
        }
        const std::size_t windows = 1 + random() % 15;
        for (std::size_t w = 0; w < windows && items.size() < count; ++w) {
            const std::int64_t order = ++clock;
            items.push_back(SwitcherItem(
                {.windowID = static_cast<std::uint32_t>(1000 + order),
                 .pid = pid,
                 .appID = appID,
                 .appName = appName,
                 .title = "Document " + std::to_string(order) + " — project notes and drafts",
                 .isMinimized = random() % 8 == 0,
                 .isAppHidden = hidden,
                 .isOnVisibleSpace = random() % 4 != 0,
                 .isActiveApp = active,
                 .appOrder = appOrder,
                 .order = order}));
        }
    }
    std::vector<std::int64_t> stamps(items.size());
    for (std::size_t i = 0; i < stamps.size(); ++i)
        stamps[i] = clock + 1 + static_cast<std::int64_t>(i);
    std::shuffle(stamps.begin(), stamps.end(), random);
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].lastUsed = stamps[i];
    return items;
}

// The tracker hands over a fresh snapshot, which is numbered and then built into the list. The
// fresh copy is made with the clock stopped; the snapshot's own making is not measured here.
// `consume` passes the numbered snapshot on to build (items are moved); otherwise build borrows
// it and copies the items it keeps, as a caller that still needs the snapshot would.
void run(benchmark::State& state, const SwitcherConfig& config, bool consume) {
    const auto items = snapshot(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SwitcherItem> fresh = items;
        state.ResumeTiming();
        auto numbered = NumberAssigner::assign(std::move(fresh));
        auto list = consume ? RecentList::build(std::move(numbered), config)
                            : RecentList::build(numbered, config);
        benchmark::DoNotOptimize(list.data());
        state.PauseTiming();
        list = {};
        numbered = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

const SwitcherConfig& visibleWithBottom() {
    static const SwitcherConfig config{.spaces = SpacesOption::visible,
                                       .minimized = ItemDisplay::atBottom,
                                       .hidden = ItemDisplay::hidden,
                                       .windowless = ItemDisplay::atBottom};
    return config;
}

const SwitcherConfig& perApp() {
    static const SwitcherConfig config{.onePerApp = true};
    return config;
}

void BM_Consumed_AllApps(benchmark::State& s) {
    run(s, SwitcherConfig::standard()[0], true);
}
void BM_Consumed_VisibleWithBottom(benchmark::State& s) {
    run(s, visibleWithBottom(), true);
}
void BM_Consumed_OnePerApp(benchmark::State& s) {
    run(s, perApp(), true);
}
void BM_Consumed_ActiveApp(benchmark::State& s) {
    run(s, SwitcherConfig::standard()[1], true);
}
void BM_Borrowed_AllApps(benchmark::State& s) {
    run(s, SwitcherConfig::standard()[0], false);
}
void BM_Borrowed_OnePerApp(benchmark::State& s) {
    run(s, perApp(), false);
}

} // namespace

BENCHMARK(BM_Consumed_AllApps)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Consumed_VisibleWithBottom)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Consumed_OnePerApp)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Consumed_ActiveApp)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Borrowed_AllApps)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Borrowed_OnePerApp)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
