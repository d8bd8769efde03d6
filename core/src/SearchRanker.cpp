// Ranking of switcher items by fuzzy score over app name and window title.
#include "trevlin/SearchRanker.h"

#include "fuzzy/FuzzyMatcher.h"
#include "trevlin/MatcherConfig.h"
#include "trevlin/TextServices.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>

namespace trevlin::SearchRanker {

namespace {

// Sized for a typed query and a typical window title; it grows inside the call if needed.
constexpr std::size_t bufferQueryCapacity = 64;
constexpr std::size_t bufferCandidateCapacity = 128;

} // namespace

std::vector<Ranked> ranking(std::span<const SwitcherItem> items, std::string_view query,
                            bool allowMismatch) {
    std::vector<std::size_t> byRecency(items.size());
    std::iota(byRecency.begin(), byRecency.end(), std::size_t{0});
    std::stable_sort(byRecency.begin(), byRecency.end(), [&](std::size_t a, std::size_t b) {
        return items[a].lastUsed > items[b].lastUsed;
    });

    std::vector<Ranked> kept;
    kept.reserve(items.size());
    const std::string_view trimmedQuery = TextServices::trimmed(query);
    if (trimmedQuery.empty()) {
        for (const std::size_t position : byRecency)
            kept.push_back({position, 1.0});
        return kept;
    }

    const bool mismatch =
        allowMismatch && TextServices::characterCount(trimmedQuery) >= minimumLengthForMismatch;
    const FuzzyMatcher matcher{searchMatchConfigWithBudget(mismatch ? 1 : 0)};
    const FuzzyQuery prepared = matcher.prepare(trimmedQuery);
    ScoringBuffer buffer(bufferQueryCapacity, bufferCandidateCapacity);

    // One joined "appName title" string, reused so that only the longest join allocates.
    std::string joined;
    for (const std::size_t position : byRecency) {
        const SwitcherItem& item = items[position];
        std::optional<double> best;
        const auto consider = [&](std::string_view candidate) {
            if (const auto match = FuzzyMatcher::score(candidate, prepared, buffer)) {
                if (!best || match->score > *best) best = match->score;
            }
        };
        if (!item.appName.empty()) consider(item.appName);
        if (!item.title.empty()) consider(item.title);
        joined.assign(item.appName);
        joined.push_back(' ');
        joined.append(item.title);
        consider(joined);
        if (best) kept.push_back({position, *best});
    }

    std::stable_sort(kept.begin(), kept.end(),
                     [](const Ranked& a, const Ranked& b) { return a.score > b.score; });
    return kept;
}

std::vector<SwitcherItem> rank(std::span<const SwitcherItem> items, std::string_view query,
                               bool allowMismatch) {
    const std::vector<Ranked> kept = ranking(items, query, allowMismatch);
    std::vector<SwitcherItem> result;
    result.reserve(kept.size());
    for (const Ranked& r : kept)
        result.push_back(items[r.position]);
    return result;
}

} // namespace trevlin::SearchRanker
