// Building the Settings snapshot from a realistic preferences file: four switchers, a few dozen
// remembered Fast Search choices and labels, and the scalar keys.
#include "trevlin/FileDefaults.h"
#include "trevlin/SettingKeys.h"
#include "trevlin/Settings.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace trevlin;
namespace fs = std::filesystem;

constexpr const char* domainName = "app.trevlin.mac";

// A preferences folder written once for all benchmarks and removed at exit.
struct Fixture {
    fs::path folder;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "trevlin-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;

        std::map<std::string, FastSearchChoice> choices;
        std::map<std::string, std::string> labels;
        for (int i = 0; i < 36; ++i) {
            const std::string app = "com.example.app" + std::to_string(i % 12);
            const std::string typed = "q" + std::to_string(i);
            choices[typed] = FastSearchChoice{app, static_cast<std::uint32_t>(1000 + i),
                                              "Document " + std::to_string(i) + " — Edited"};
            if (i < 12) labels[app] = typed;
        }
        DefaultsChanges changes;
        SettingKeys::switchers.addTo(changes, SwitcherConfig::standard());
        SettingKeys::fastSearchWindowChoices.addTo(changes, choices);
        SettingKeys::fastSearchLabels.addTo(changes, labels);
        SettingKeys::searchShortcut.addTo(changes, Shortcut{49, Modifiers::control});
        SettingKeys::fastSearchKeys.addTo(changes,
                                          {FastSearchKey::function, FastSearchKey::rightOption});
        SettingKeys::numberWithOption.addTo(changes, true);
        SettingKeys::theme.addTo(changes, Theme::automatic);
        SettingKeys::panelWidth.addTo(changes, 680.0);
        SettingKeys::updateLastCheck.addTo(changes, std::chrono::system_clock::now());
        changes.writes.emplace(std::string(SettingKeys::didMigrateFromPilvoDefaults), true);
        if (!FileDefaults::open(folder, domainName)->apply(std::move(changes))) std::abort();
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// The controller's case: the domain is open and the file unchanged since it was last read (a
// reload after an in-process write, or a change to another key's cached copy).
void BM_SettingsLoad_OpenDomain(benchmark::State& state) {
    const auto domain = FileDefaults::open(fixture().folder, domainName);
    if (Settings::load(*domain).fastSearchChoices.size() != 36) state.SkipWithError("bad file");
    for (auto _ : state)
        benchmark::DoNotOptimize(Settings::load(*domain));
}
BENCHMARK(BM_SettingsLoad_OpenDomain)->Repetitions(9)->ReportAggregatesOnly(true);

// Start-up, or a change made by another process: the file is read and parsed again.
void BM_SettingsLoad_FromFile(benchmark::State& state) {
    for (auto _ : state) {
        const auto domain = FileDefaults::open(fixture().folder, domainName);
        benchmark::DoNotOptimize(Settings::load(*domain));
    }
}
BENCHMARK(BM_SettingsLoad_FromFile)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
