// Cost of one search keystroke: SearchRanker::rank over a realistic window list prepared once
// (SearchIndex, as the switcher holds it), for queries of one to twelve characters, with and
// without the one-mismatch allowance; the preparation itself; and the unprepared ranking that
// one-off callers use.
//
// Arguments: query index (see kQueries), mismatch allowed (0/1), item count, ASCII-only texts
// (0/1).
//
// Run: build/dev/bench/bench_search_rank --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true
#include "trevlin/SearchIndex.h"
#include "trevlin/SearchRanker.h"

#include <array>
#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace {

using trevlin::SwitcherItem;

constexpr std::array<const char*, 12> kQueries = {
    "s",     "sa",     "saf",       "term",       "mial",         "inbox",
    "githb", "readme", "project p", "safari git", "visual studi", "quarterly re",
};

struct App {
    const char* name;
    const char* id;
};

constexpr std::array<App, 32> kApps = {{
    {"Safari", "com.apple.Safari"},
    {"Google Chrome", "com.google.Chrome"},
    {"Firefox", "org.mozilla.firefox"},
    {"Terminal", "com.apple.Terminal"},
    {"iTerm2", "com.googlecode.iterm2"},
    {"Xcode", "com.apple.dt.Xcode"},
    {"Visual Studio Code", "com.microsoft.VSCode"},
    {"Mail", "com.apple.mail"},
    {"Messages", "com.apple.MobileSMS"},
    {"Slack", "com.tinyspeck.slackmacgap"},
    {"Finder", "com.apple.finder"},
    {"Notes", "com.apple.Notes"},
    {"Preview", "com.apple.Preview"},
    {"Pages", "com.apple.iWork.Pages"},
    {"Numbers", "com.apple.iWork.Numbers"},
    {"Keynote", "com.apple.iWork.Keynote"},
    {"Spotify", "com.spotify.client"},
    {"Calendar", "com.apple.iCal"},
    {"Photos", "com.apple.Photos"},
    {"zoom.us", "us.zoom.xos"},
    {"Microsoft Word", "com.microsoft.Word"},
    {"Microsoft Excel", "com.microsoft.Excel"},
    {"System Settings", "com.apple.systempreferences"},
    {"Activity Monitor", "com.apple.ActivityMonitor"},
    {"Figma", "com.figma.Desktop"},
    {"Discord", "com.hnc.Discord"},
    {"TextEdit", "com.apple.TextEdit"},
    {"Obsidian", "md.obsidian"},
    {"\xC3\x9C"
     "bersicht",
     "tracesOf.Uebersicht"},
    {"Caf\xC3\xA9 Notes", "com.example.cafe"},
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE5\x85\xA5\xE5\x8A\x9B", "com.example.ime"},
    {"Kalender f\xC3\xBCr Gr\xC3\xBC\xC3\x9F"
     "e",
     "com.example.kalender"},
}};

constexpr std::array<const char*, 24> kWords = {
    "project",
    "report",
    "quarterly",
    "budget",
    "design",
    "review",
    "notes",
    "meeting",
    "README",
    "main",
    "server",
    "client",
    "invoice",
    "draft",
    "release",
    "roadmap",
    "Pull Request",
    "issue",
    "Inbox",
    "daily",
    "standup",
    "Sommer",
    "r\xC3\xA9sum\xC3\xA9",
    "\xE4\xBC\x9A\xE8\xAD\xB0",
};

constexpr std::array<const char*, 8> kTitleForms = {
    "%1 %2.md \xE2\x80\x94 %3", // file in an editor
    "%1 - %2 \xC2\xB7 Pull Request #%n \xC2\xB7 acme/%3 - GitHub",
    "Inbox (%n messages)",
    "zsh \xE2\x80\x94 %1 \xE2\x80\x94 80\xC3\x97%n",
    "Re: %1 %2 for %3",
    "%1.%2.swift",
    "", // windowless entry or untitled window
    "%1 %2 %3 \xE2\x80\x94 Edited",
};

bool isASCII(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Picks an element, drawing again while `asciiOnly` rejects it.
template <typename Array>
const char* pick(std::mt19937& random, const Array& array, bool asciiOnly) {
    std::uniform_int_distribution<std::size_t> index(0, array.size() - 1);
    while (true) {
        const char* text = array[index(random)];
        if (!asciiOnly || isASCII(text)) return text;
    }
}

std::string makeTitle(std::mt19937& random, bool asciiOnly) {
    std::uniform_int_distribution<int> number(2, 4000);
    std::string out;
    std::string_view pattern = pick(random, kTitleForms, asciiOnly);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            ++i;
            if (pattern[i] == 'n') {
                out += std::to_string(number(random));
            } else {
                out += pick(random, kWords, asciiOnly);
            }
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::vector<SwitcherItem> makeItems(std::size_t count, bool asciiOnly) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> app(0, kApps.size() - 1);
    std::vector<SwitcherItem> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const App* a = &kApps[app(random)];
        while (asciiOnly && !isASCII(a->name))
            a = &kApps[app(random)];
        items.emplace_back(SwitcherItem::Fields{
            .windowID = static_cast<std::uint32_t>(1000 + i),
            .pid = static_cast<std::int32_t>(300 + (i % 64)),
            .appID = a->id,
            .appName = a->name,
            .title = makeTitle(random, asciiOnly),
            .lastUsed = static_cast<std::int64_t>((i * 7919) % (count + 13)),
            .number = std::nullopt,
        });
    }
    return items;
}

// About half of the titles carry typographic dashes, ×, accents or CJK, as real window titles
// do; the ASCII-only list shows what the matcher's ASCII fast paths are worth.
const std::vector<SwitcherItem>& itemsOf(std::size_t count, bool asciiOnly) {
    static const std::vector<SwitcherItem> thousand = makeItems(1000, false);
    static const std::vector<SwitcherItem> tenThousand = makeItems(10000, false);
    static const std::vector<SwitcherItem> thousandASCII = makeItems(1000, true);
    if (asciiOnly) return thousandASCII;
    return count <= 1000 ? thousand : tenThousand;
}

// One keystroke: the list was prepared when it was first searched.
void BM_Rank(benchmark::State& state) {
    const char* query = kQueries[static_cast<std::size_t>(state.range(0))];
    const bool allowMismatch = state.range(1) != 0;
    const auto& items = itemsOf(static_cast<std::size_t>(state.range(2)), state.range(3) != 0);
    const trevlin::SearchIndex index(items);
    std::size_t kept = 0;
    for (auto _ : state) {
        auto ranked = trevlin::SearchRanker::rank(items, index, query, allowMismatch);
        kept = ranked.size();
        benchmark::DoNotOptimize(ranked.data());
    }
    state.SetLabel(std::string("\"") + query + "\" kept " + std::to_string(kept));
}

// The ranking alone, without copying the kept items out (what Fast Search's arrangement uses).
void BM_Ranking(benchmark::State& state) {
    const char* query = kQueries[static_cast<std::size_t>(state.range(0))];
    const bool allowMismatch = state.range(1) != 0;
    const auto& items = itemsOf(static_cast<std::size_t>(state.range(2)), state.range(3) != 0);
    const trevlin::SearchIndex index(items);
    for (auto _ : state) {
        auto ranked = trevlin::SearchRanker::ranking(index, query, allowMismatch);
        benchmark::DoNotOptimize(ranked.data());
    }
    state.SetLabel(std::string("\"") + query + "\"");
}

// The once-per-list preparation, paid on the first typed character.
void BM_PrepareIndex(benchmark::State& state) {
    const auto& items = itemsOf(static_cast<std::size_t>(state.range(0)), false);
    for (auto _ : state) {
        trevlin::SearchIndex index(items);
        benchmark::DoNotOptimize(&index);
    }
}

// Ranking items that were not prepared (one-off callers): every candidate is normalized afresh.
void BM_RankUnprepared(benchmark::State& state) {
    const char* query = kQueries[static_cast<std::size_t>(state.range(0))];
    const bool allowMismatch = state.range(1) != 0;
    const auto& items = itemsOf(static_cast<std::size_t>(state.range(2)), state.range(3) != 0);
    std::size_t kept = 0;
    for (auto _ : state) {
        auto ranked = trevlin::SearchRanker::rank(items, query, allowMismatch);
        kept = ranked.size();
        benchmark::DoNotOptimize(ranked.data());
    }
    state.SetLabel(std::string("\"") + query + "\" kept " + std::to_string(kept));
}

} // namespace

BENCHMARK(BM_Rank)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {0, 1}, {1000}, {0}})
    ->Unit(benchmark::kMicrosecond);
// The large list with short, middle and long queries.
BENCHMARK(BM_Rank)
    ->ArgsProduct({{0, 2, 4, 8, 11}, {0, 1}, {10000}, {0}})
    ->Unit(benchmark::kMicrosecond);
// The thousand items again with ASCII-only texts, for comparison.
BENCHMARK(BM_Rank)->ArgsProduct({{1, 3, 4, 11}, {1}, {1000}, {1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ranking)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {0, 1}, {1000}, {0}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrepareIndex)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankUnprepared)
    ->ArgsProduct({{0, 1, 3, 4, 11}, {0, 1}, {1000}, {0}})
    ->Unit(benchmark::kMicrosecond);
