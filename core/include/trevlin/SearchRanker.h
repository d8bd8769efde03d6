// Filtering and ordering of switcher items for a typed text: the ranking behind type-to-search
// and Fast Search, and, for an empty text, plain most-recently-used order.
#pragma once

#include "fuzzy/FuzzyQuery.h"
#include "trevlin/SearchIndex.h"
#include "trevlin/SwitcherItem.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace trevlin::SearchRanker {

// A trimmed query needs this many characters (grapheme clusters) before one mismatch is
// forgiven: with fewer, a single wrong letter would match far too much.
inline constexpr std::size_t minimumLengthForMismatch = 4;

// The query as every ranking scores it: trimmed, with one mismatch forgiven when allowed and the
// trimmed text has enough characters. None when the query trims to nothing (everything matches).
std::optional<FuzzyQuery> prepareQuery(std::string_view query, bool allowMismatch);

// The items that match `query`, best score first; equal scores keep most-recent-first order,
// and equal scores with equal `lastUsed` keep input order. A query that trims to nothing keeps
// every item, most recent first. Each item is scored against its app name, its title and both
// joined by a space, and counts with the best of them.
std::vector<SwitcherItem> rank(std::span<const SwitcherItem> items, std::string_view query,
                               bool allowMismatch);

// One kept item of a ranking: its position in the input and its best score (1 for every item
// when the query trims to nothing, as an empty query matches everything).
struct Ranked {
    std::size_t position;
    double score;

    friend bool operator==(const Ranked&, const Ranked&) = default;
};

// The same ranking as positions into `items` with their scores, for callers that arrange the
// items further without copying them twice.
std::vector<Ranked> ranking(std::span<const SwitcherItem> items, std::string_view query,
                            bool allowMismatch);

// The same ranking over items prepared beforehand, item for item and score for score: what each
// keystroke of a search costs once the list has been indexed. Positions refer to the list the
// index was built from.
std::vector<Ranked> ranking(const SearchIndex& index, std::string_view query, bool allowMismatch);

// `rank` over prepared items: `items` must be the list `index` was built from.
std::vector<SwitcherItem> rank(std::span<const SwitcherItem> items, const SearchIndex& index,
                               std::string_view query, bool allowMismatch);

} // namespace trevlin::SearchRanker
