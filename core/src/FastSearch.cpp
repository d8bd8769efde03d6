// Fast Search arrangement and the lookup of remembered choices by typed text.
#include "trevlin/FastSearch.h"

#include "trevlin/SearchRanker.h"
#include "trevlin/TextCompare.h"
#include "trevlin/TextServices.h"

#include <algorithm>
#include <unordered_set>

namespace trevlin::FastSearch {

namespace {

Results arrangeRanked(std::span<const SwitcherItem> items,
                      const std::vector<SearchRanker::Ranked>& ranked,
                      const std::optional<FastSearchChoice>& remembered) {

    // Items are told apart by id, so an item whose id matched is not listed again with the rest.
    std::unordered_set<std::string> matchedIDs;
    matchedIDs.reserve(ranked.size());
    std::vector<std::size_t> arranged;
    arranged.reserve(items.size());
    for (const SearchRanker::Ranked& r : ranked) {
        matchedIDs.insert(canonicalForm(items[r.position].id()));
        arranged.push_back(r.position);
    }

    std::vector<std::size_t> rest;
    for (std::size_t position = 0; position < items.size(); ++position) {
        if (!matchedIDs.contains(canonicalForm(items[position].id()))) rest.push_back(position);
    }
    std::stable_sort(rest.begin(), rest.end(), [&](std::size_t a, std::size_t b) {
        return items[a].lastUsed > items[b].lastUsed;
    });
    arranged.insert(arranged.end(), rest.begin(), rest.end());

    Results results;
    results.matchCount = static_cast<int>(ranked.size());
    std::optional<SwitcherItem> target;
    if (remembered) target = remembered->resolve(items);
    results.items.reserve(arranged.size() + (target ? 1 : 0));
    if (target) {
        results.leadsWithRemembered = true;
        results.items.push_back(*target);
        const std::string targetID = canonicalForm(target->id());
        for (const std::size_t position : arranged) {
            if (canonicalForm(items[position].id()) != targetID) {
                results.items.push_back(items[position]);
            }
        }
    } else {
        for (const std::size_t position : arranged)
            results.items.push_back(items[position]);
    }
    return results;
}

} // namespace

Results arrange(std::span<const SwitcherItem> items, std::string_view query,
                const std::optional<FastSearchChoice>& remembered, bool allowMismatch) {
    return arrangeRanked(items, SearchRanker::ranking(items, query, allowMismatch), remembered);
}

Results arrange(std::span<const SwitcherItem> items, const SearchIndex& index,
                std::string_view query, const std::optional<FastSearchChoice>& remembered,
                bool allowMismatch) {
    // An index of another list would point outside this one; rank the items themselves then.
    if (index.size() != items.size()) return arrange(items, query, remembered, allowMismatch);
    return arrangeRanked(items, SearchRanker::ranking(index, query, allowMismatch), remembered);
}

std::string typedTextKey(std::string_view typedText) {
    // Composed, so that "é" typed as one code point or as "e" and a combining accent is one
    // key, stored once and found by an exact look-up.
    return canonicalForm(TextServices::lowercased(typedText));
}

const FastSearchChoice* choiceUnder(const Choices& choices, std::string_view key) {
    if (const auto exact = choices.find(std::string(key)); exact != choices.end()) {
        return &exact->second;
    }
    for (const auto& [storedKey, choice] : choices) {
        if (canonicallyEqual(storedKey, key)) return &choice;
    }
    return nullptr;
}

std::optional<FastSearchChoice> rememberedChoice(const Choices& choices,
                                                 std::string_view typedText) {
    if (const FastSearchChoice* choice = choiceUnder(choices, typedTextKey(typedText))) {
        return *choice;
    }
    return std::nullopt;
}

} // namespace trevlin::FastSearch
