// Preparation of switcher items for searching.
#include "trevlin/SearchIndex.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

namespace trevlin {

SearchIndex::SearchIndex(std::span<const SwitcherItem> items) {
    std::vector<std::uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return items[a].lastUsed > items[b].lastUsed;
    });

    std::size_t bytes = 0;
    for (const SwitcherItem& item : items)
        bytes += 2 * (item.appName.size() + item.title.size()) + 1;
    candidates_.reserve(3 * items.size(), bytes);
    entries_.reserve(items.size());

    // Windows of one app share its name, and untitled or same-titled windows share a title:
    // each distinct text is one candidate, scored once per keystroke whoever uses it.
    std::unordered_map<std::string_view, std::uint32_t> known;
    known.reserve(2 * items.size());
    const auto candidateOf = [&](std::string_view text) {
        if (text.empty()) return noCandidate;
        const auto [at, isNew] = known.try_emplace(text, 0);
        if (isNew) at->second = candidates_.add(text);
        return at->second;
    };
    std::string joined;
    for (const std::uint32_t position : order) {
        const SwitcherItem& item = items[position];
        Entry entry;
        entry.position = position;
        entry.appName = candidateOf(item.appName);
        entry.title = candidateOf(item.title);
        // The joined text is nearly always unique, so it is not looked up.
        joined.assign(item.appName);
        joined.push_back(' ');
        joined.append(item.title);
        entry.joined = candidates_.add(joined);
        entries_.push_back(entry);
    }
}

} // namespace trevlin
