// Ranking of switcher items by fuzzy score over app name and window title.
#include "trevlin/SearchRanker.h"

#include "fuzzy/EditDistance.h"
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

std::vector<SwitcherItem> itemsAt(std::span<const SwitcherItem> items,
                                  const std::vector<Ranked>& kept) {
    std::vector<SwitcherItem> result;
    result.reserve(kept.size());
    for (const Ranked& r : kept)
        if (r.position < items.size()) result.push_back(items[r.position]);
    return result;
}

void sortByScore(std::vector<Ranked>& kept) {
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Ranked& a, const Ranked& b) { return a.score > b.score; });
}

} // namespace

std::optional<FuzzyQuery> prepareQuery(std::string_view query, bool allowMismatch) {
    const std::string_view trimmedQuery = TextServices::trimmed(query);
    if (trimmedQuery.empty()) return std::nullopt;
    const bool mismatch =
        allowMismatch && TextServices::characterCount(trimmedQuery) >= minimumLengthForMismatch;
    const FuzzyMatcher matcher{searchMatchConfigWithBudget(mismatch ? 1 : 0)};
    return matcher.prepare(trimmedQuery);
}

std::vector<Ranked> ranking(std::span<const SwitcherItem> items, std::string_view query,
                            bool allowMismatch) {
    std::vector<std::size_t> byRecency(items.size());
    std::iota(byRecency.begin(), byRecency.end(), std::size_t{0});
    std::stable_sort(byRecency.begin(), byRecency.end(), [&](std::size_t a, std::size_t b) {
        return items[a].lastUsed > items[b].lastUsed;
    });

    std::vector<Ranked> kept;
    kept.reserve(items.size());
    const std::optional<FuzzyQuery> prepared = prepareQuery(query, allowMismatch);
    if (!prepared) {
        for (const std::size_t position : byRecency)
            kept.push_back({position, 1.0});
        return kept;
    }

    ScoringBuffer buffer(bufferQueryCapacity, bufferCandidateCapacity);

    // One joined "appName title" string, reused so that only the longest join allocates.
    std::string joined;
    for (const std::size_t position : byRecency) {
        const SwitcherItem& item = items[position];
        std::optional<double> best;
        const auto consider = [&](std::string_view candidate) {
            if (const auto match = FuzzyMatcher::score(candidate, *prepared, buffer)) {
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

    sortByScore(kept);
    return kept;
}

std::vector<Ranked> ranking(const SearchIndex& index, std::string_view query, bool allowMismatch) {
    const auto entries = index.byRecency();
    std::vector<Ranked> kept;
    kept.reserve(entries.size());
    const std::optional<FuzzyQuery> prepared = prepareQuery(query, allowMismatch);
    if (!prepared) {
        for (const SearchIndex::Entry& entry : entries)
            kept.push_back({entry.position, 1.0});
        return kept;
    }

    ScoringBuffer buffer(bufferQueryCapacity, bufferCandidateCapacity);
    const CandidateList& candidates = index.candidates();
    std::vector<std::uint8_t> passes(candidates.size());
    candidates.markPassingGates(*prepared, passes);
    candidates.markPassingTrigramGate(*prepared, passes);
    // With an edit to spend, most candidates that pass the gates need their substring distance:
    // computed for all of them side by side, it costs a fraction of what it costs one by one.
    std::vector<std::int8_t> distances(candidates.size(), substringDistanceUnknown);
    candidates.markSubstringDistances(*prepared, passes, distances, buffer.editDistanceState);

    // Scores are at least the matcher's threshold (0.3), so negative values can mark "no match"
    // and "not scored yet" (a candidate shared by several items is scored once).
    constexpr double noMatch = -1.0;
    constexpr double notScored = -2.0;
    std::vector<double> scores(candidates.size(), notScored);
    const auto scoreOf = [&](std::uint32_t candidate) {
        if (candidate == SearchIndex::noCandidate || passes[candidate] == 0) return noMatch;
        double& score = scores[candidate];
        if (score == notScored) {
            const auto match = FuzzyMatcher::score(
                candidates[candidate], *prepared, buffer,
                {.passesTrigramGate = true, .substringDistance = distances[candidate]});
            score = match ? match->score : noMatch;
        }
        return score;
    };
    for (const SearchIndex::Entry& entry : entries) {
        // The best of the item's candidates, as the unprepared ranking takes it.
        double best = scoreOf(entry.appName);
        best = std::max(best, scoreOf(entry.title));
        best = std::max(best, scoreOf(entry.joined));
        if (best != noMatch) kept.push_back({entry.position, best});
    }

    sortByScore(kept);
    return kept;
}

std::vector<SwitcherItem> rank(std::span<const SwitcherItem> items, std::string_view query,
                               bool allowMismatch) {
    return itemsAt(items, ranking(items, query, allowMismatch));
}

std::vector<SwitcherItem> rank(std::span<const SwitcherItem> items, const SearchIndex& index,
                               std::string_view query, bool allowMismatch) {
    // An index of another list would point outside this one; rank the items themselves then.
    if (index.size() != items.size()) return rank(items, query, allowMismatch);
    return itemsAt(items, ranking(index, query, allowMismatch));
}

} // namespace trevlin::SearchRanker
