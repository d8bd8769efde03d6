// Cost of scoring one candidate, split by where the candidate leaves the scorer (a rejection gate
// or the scoring stages), and the throughput of one query over 100,000 candidates compared with a
// plain memchr scan of the same bytes.
//
// Run: build/dev/bench/bench_fuzzy_score --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true
#include "fuzzy/CharBitmask.h"
#include "fuzzy/FuzzyMatcher.h"
#include "fuzzy/TextNormalization.h"
#include "fuzzy/Trigrams.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace trevlin;

// The pool that setupFor filters for each query and mismatch setting, so the gate and stages
// benchmarks draw from the same texts.
constexpr std::size_t perCandidateCorpusSize = 20000;
// A different seed from the per-candidate corpus, so the whole-pass figures come from other texts.
constexpr std::size_t scaleCorpusSize = 100000;
// Lower bound for a title's target length and for the title shape, which falls back to the app
// name when a title is shorter than this.
constexpr std::size_t minCandidateBytes = 3;
constexpr std::size_t maxCandidateBytes = 200;

// Queries by byte length: 1, 3, 5, 8, 15.
const char* const queries[] = {"s", "saf", "termi", "visual s", "google chrome d"};

// Some entries hold non-ASCII bytes, so the scorer sees candidates with isASCII both true and
// false.
const std::vector<std::string> appNames = {
    "Safari",
    "Mail",
    "Terminal",
    "iTerm2",
    "Xcode",
    "Visual Studio Code",
    "Google Chrome",
    "Firefox",
    "Slack",
    "Finder",
    "Notes",
    "Calendar",
    "Messages",
    "Music",
    "Photos",
    "Preview",
    "System Settings",
    "Activity Monitor",
    "Microsoft Word",
    "Microsoft Excel",
    "Zoom",
    "Spotify",
    "Discord",
    "Telegram",
    "Figma",
    "Pages",
    "Numbers",
    "Keynote",
    "Postman",
    "Docker Desktop",
    "IntelliJ IDEA",
    "Sublime Text",
    "TextEdit",
    "Obsidian",
    "Notion",
    "1Password",
    "Caf\xC3\xA9 Manager",
    "\xC3\x9C"
    "bersicht",
    "\xC3\x89"
    "diteur",
    "\xD0\x9F\xD0\xBE\xD1\x87\xD1\x82\xD0\xB0",
    "\xCE\xA3\xCE\xB7\xCE\xBC\xCE\xB5\xCE\xB9\xCF\x8E\xCF\x83\xCE\xB5\xCE\xB9\xCF\x82",
    "\xC3\x84rzte Portal"};

// The pieces window titles are made from, mixing case, digits, punctuation, paths and non-ASCII
// bytes. Some pieces repeat app names, so titles can match the app queries.
const std::vector<std::string> words = {
    "Inbox",
    "Draft",
    "report",
    "Quarterly",
    "budget",
    "2024",
    "README.md",
    "main.cpp",
    "index.html",
    "Pull",
    "Request",
    "Review",
    "issue",
    "#4821",
    "Welcome",
    "Untitled",
    "Document",
    "Meeting",
    "notes",
    "Project",
    "Roadmap",
    "design",
    "spec",
    "zsh",
    "bash",
    "~/src/trevlin",
    "localhost:3000",
    "GitHub",
    "Stack",
    "Overflow",
    "YouTube",
    "Wikipedia",
    "settings",
    "Preferences",
    "Downloads",
    "invoice",
    "PDF",
    "slides",
    "r\xC3\xA9sum\xC3\xA9",
    "na\xC3\xAFve",
    "Stra\xC3\x9F"
    "e",
    "fa\xC3\xA7"
    "ade",
    "Z\xC3\xBCrich",
    "M\xC3\xBCnchen",
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
    "\xD0\xB4\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82",
    "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",
    "\xE2\x80\x9Cquoted\xE2\x80\x9D",
    "it\xE2\x80\x99s",
    "80\xC3\x97"
    "24",
    "chrome",
    "visual",
    "studio",
    "terminal",
    "safari",
    "Slack",
    "general",
    "random",
    "dev",
    "ops",
    "build",
    "log",
    "v2.3.1"};

// The plain space is listed three times, so it is picked about 3 times in 8.
const std::vector<std::string> separators = {" ",   " ",  " ",  " - ", " \xE2\x80\x94 ",
                                             " | ", ": ", " / "};

// Cuts at a character boundary so the corpus stays valid UTF-8.
void truncateUTF8(std::string& text, std::size_t limit) {
    // The loop steps back over continuation bytes (top bits 10), so the byte at cut starts a
    // character. For "abcd" followed by a 3-byte character at bytes 4 to 6, a limit of 5 finds
    // byte 5 is a continuation byte and cuts at 4, keeping "abcd".
    if (text.size() <= limit) return;
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
}

// App names, window titles, and the two joined, as the ranking scores them; 3 to 200 bytes.
std::vector<std::string> makeCorpus(std::size_t count, unsigned seed) {
    // A fixed seed builds the same corpus on every run, so figures from different runs compare the
    // same texts.
    std::mt19937 random(seed);
    auto pick = [&](const std::vector<std::string>& list) { return list[random() % list.size()]; };
    std::lognormal_distribution<double> titleLength(3.5, 0.6); // median ~33 bytes, long tail
    std::vector<std::string> corpus;
    corpus.reserve(count);
    while (corpus.size() < count) {
        const std::string app = pick(appNames);
        // The lognormal draw is clamped to 3..200 and then truncated toward zero. A draw of 33.7
        // gives a target of 33 bytes.
        const auto target = static_cast<std::size_t>(
            std::clamp(titleLength(random), static_cast<double>(minCandidateBytes),
                       static_cast<double>(maxCandidateBytes)));
        std::string title = pick(words);
        // Words are added until the title reaches the target, so it can overshoot by one separator
        // and word. truncateUTF8 below caps it at 200 bytes.
        while (title.size() < target)
            title += pick(separators) + pick(words);
        if (random() % 3 == 0) title += " \xE2\x80\x94 " + app;
        truncateUTF8(title, maxCandidateBytes);
        std::string joined = app + " " + title;
        truncateUTF8(joined, maxCandidateBytes);
        // Each of the three shapes (app, title, or both joined) is picked with odds of one in
        // three.
        switch (random() % 3) {
        case 0:
            corpus.push_back(app);
            break;
        case 1:
            corpus.push_back(title.size() >= minCandidateBytes ? title : app);
            break;
        default:
            corpus.push_back(joined);
            break;
        }
    }
    return corpus;
}

// The static is built on first use, inside setupFor and so before any timed iteration, and is
// shared by every benchmark that uses it.
const std::vector<std::string>& perCandidateCorpus() {
    static const std::vector<std::string> corpus = makeCorpus(perCandidateCorpusSize, 1234);
    return corpus;
}

const std::vector<std::string>& scaleCorpus() {
    static const std::vector<std::string> corpus = makeCorpus(scaleCorpusSize, 98765);
    return corpus;
}

MatchConfig switcherConfig(bool allowMismatch, std::size_t queryCharacters) {
    EditDistanceConfig ed; // the switcher's knobs
    // One edit is allowed only with mismatch on and a query of at least 4 bytes, because
    // queryCharacters receives text.size(). "saf" with mismatch gets 0 edits; "termi" gets 1.
    ed.maxEditDistance = allowMismatch && queryCharacters >= 4 ? 1 : 0;
    ed.longQueryMaxEditDistance = ed.maxEditDistance;
    return MatchConfig{0.3, ed};
}

// The split benchmarks select only gate or stages, so candidates that match the query exactly are
// timed only in BM_ScorePerCandidate.
enum class Exit { gate, exact, stages };

// Where a candidate leaves the scorer, using the same public pieces as the gates themselves.
Exit classify(const std::string& candidate, const FuzzyQuery& query) {
    const auto raw = asBytes(candidate);
    const std::size_t n = query.lowercased.size();
    // Queries of one byte have no gates, so every candidate counts as reaching the stages.
    if (n <= 1) return Exit::stages;
    if (raw.empty() || static_cast<std::ptrdiff_t>(raw.size()) < query.minCandidateLength)
        return Exit::gate;
    const CharBitmaskCheck classes = computeCharBitmaskWithASCIICheck(raw);
    if (!passesCharBitmask(query.charBitmask, classes.mask, query.bitmaskTolerance))
        return Exit::gate;
    std::vector<std::uint8_t> normalized(raw.size());
    // lowercaseUTF8 returns the number of bytes it wrote, and the vector is cut to that length
    // before the exact comparison.
    normalized.resize(lowercaseUTF8(raw, normalized, classes.isASCII));
    if (normalized == query.lowercased) return Exit::exact;
    // Each allowed edit forgives 3 missing trigrams. With 6 query trigrams and one edit allowed, a
    // candidate needs at least 3 shared trigrams; with no edit it needs all 6. When the allowance
    // reaches the total, the gate does not apply.
    if (n >= 4) {
        const auto total = static_cast<std::ptrdiff_t>(query.trigrams.size());
        const std::ptrdiff_t allowance = 3 * query.effectiveMaxEditDistance;
        if (allowance < total && static_cast<std::ptrdiff_t>(countSharedTrigrams(
                                     normalized, query.trigrams)) < total - allowance)
            return Exit::gate;
    }
    return Exit::stages;
}

struct Setup {
    FuzzyQuery query;
    std::vector<std::string> candidates;
};

// range(0) indexes queries and range(1) is the mismatch flag. Classification runs here, before any
// timed iteration.
Setup setupFor(const benchmark::State& state, std::optional<Exit> only) {
    const std::string text = queries[state.range(0)];
    const bool allowMismatch = state.range(1) != 0;
    Setup setup{FuzzyMatcher{switcherConfig(allowMismatch, text.size())}.prepare(text), {}};
    for (const auto& c : perCandidateCorpus())
        if (!only || classify(c, setup.query) == *only) setup.candidates.push_back(c);
    return setup;
}

// One buffer is reused for every call. The index wraps around, so runs longer than the set score
// the same candidates again.
void scoreOneByOne(benchmark::State& state, const Setup& setup) {
    if (setup.candidates.empty()) {
        state.SkipWithError("no candidates in this class");
        return;
    }
    ScoringBuffer buffer = FuzzyMatcher::makeBuffer();
    std::size_t i = 0, bytes = 0, matches = 0;
    for (auto _ : state) {
        const std::string& c = setup.candidates[i];
        auto result = FuzzyMatcher::score(c, setup.query, buffer);
        benchmark::DoNotOptimize(result);
        matches += result.has_value();
        bytes += c.size();
        if (++i == setup.candidates.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["candidates"] = static_cast<double>(setup.candidates.size());
    // Matches divided by iterations, with the divisor at least 1 so a run with no iterations does
    // not divide by zero.
    state.counters["matchRate"] =
        benchmark::Counter(static_cast<double>(matches) /
                           static_cast<double>(std::max<std::int64_t>(state.iterations(), 1)));
    state.SetLabel(std::string("q=\"") + queries[state.range(0)] +
                   (state.range(1) ? "\" mismatch" : "\""));
}

// Every candidate of a realistic corpus, one per iteration.
void BM_ScorePerCandidate(benchmark::State& state) {
    scoreOneByOne(state, setupFor(state, std::nullopt));
}

// Candidates stopped by the length, character-class or trigram gate.
void BM_ScoreGateRejected(benchmark::State& state) {
    scoreOneByOne(state, setupFor(state, Exit::gate));
}

// Candidates that reach the scoring stages.
void BM_ScoreReachingStages(benchmark::State& state) {
    scoreOneByOne(state, setupFor(state, Exit::stages));
}

// One query against 100,000 candidates on one thread: the time of a whole ranking pass.
void BM_Scale100k(benchmark::State& state) {
    // Corpus bytes are summed once before timing and then multiplied by the iteration count.
    const std::string text = queries[state.range(0)];
    const FuzzyQuery query =
        FuzzyMatcher{switcherConfig(state.range(1) != 0, text.size())}.prepare(text);
    const auto& corpus = scaleCorpus();
    std::size_t totalBytes = 0;
    for (const auto& c : corpus)
        totalBytes += c.size();
    ScoringBuffer buffer = FuzzyMatcher::makeBuffer();
    std::size_t matches = 0;
    for (auto _ : state) {
        // matches is reset on each pass, so the counter reports the match count of a single
        // 100,000-candidate pass.
        matches = 0;
        for (const auto& c : corpus)
            matches += FuzzyMatcher::score(c, query, buffer).has_value();
        benchmark::DoNotOptimize(matches);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(totalBytes) * state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(corpus.size()) * state.iterations());
    state.counters["matches"] = static_cast<double>(matches);
    state.SetLabel(std::string("q=\"") + text + (state.range(1) ? "\" mismatch" : "\""));
}

// The physical limit: touch the same bytes once with memchr, candidate by candidate.
void BM_MemchrScan100k(benchmark::State& state) {
    const auto& corpus = scaleCorpus();
    std::size_t totalBytes = 0;
    for (const auto& c : corpus)
        totalBytes += c.size();
    for (auto _ : state) {
        std::size_t hits = 0;
        for (const auto& c : corpus)
            hits += std::memchr(c.data(), '~', c.size()) != nullptr;
        // DoNotOptimize on hits keeps the compiler from dropping the scan, whose result is
        // otherwise unused.
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(totalBytes) * state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(corpus.size()) * state.iterations());
}

void allQueries(benchmark::internal::Benchmark* b) {
    // q runs over all five entries of queries. The bound is written out, so it must change when
    // queries does.
    for (int q = 0; q < 5; ++q)
        for (int mismatch = 0; mismatch <= 1; ++mismatch)
            b->Args({q, mismatch});
}

// One-byte queries have no gates, so the split starts at three bytes.
void gatedQueries(benchmark::internal::Benchmark* b) {
    // Starting at 1 skips "s", the one-byte query.
    for (int q = 1; q < 5; ++q)
        for (int mismatch = 0; mismatch <= 1; ++mismatch)
            b->Args({q, mismatch});
}

BENCHMARK(BM_ScorePerCandidate)->Apply(allQueries);
BENCHMARK(BM_ScoreGateRejected)->Apply(gatedQueries);
BENCHMARK(BM_ScoreReachingStages)->Apply(gatedQueries);
// Whole passes take milliseconds, so these two benchmarks report in that unit.
BENCHMARK(BM_Scale100k)->Apply(allQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrScan100k)->Unit(benchmark::kMillisecond);

} // namespace
