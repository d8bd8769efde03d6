// The most-recently-used list of a switcher. Items are ordered through small (key, index)
// records rather than moved around, so sorting never copies strings.
#include "trevlin/RecentList.h"

#include "StableKeySort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <unordered_map>

namespace trevlin::RecentList {

namespace {

// One item to order: first by `primary` ascending (main list before bottom list, or group
// before group), then most recent first; equal records keep their order in the vector.
struct Ranked {
    std::int64_t lastUsed;
    std::uint32_t primary;
    std::uint32_t index;
};

// The `index` fields of `ranked` in that order. Both parts are folded into one unsigned key
// (primary above the recency distance from the newest stamp) for the radix sort; stamps spread
// too widely for that fall back to a comparison sort.
std::vector<std::uint32_t> ordered(const std::vector<Ranked>& ranked) {
    std::vector<std::uint32_t> result;
    result.reserve(ranked.size());
    if (ranked.empty()) return result;
    std::int64_t newest = ranked[0].lastUsed;
    std::int64_t oldest = newest;
    std::uint32_t maxPrimary = 0;
    for (const Ranked& r : ranked) {
        newest = std::max(newest, r.lastUsed);
        oldest = std::min(oldest, r.lastUsed);
        maxPrimary = std::max(maxPrimary, r.primary);
    }
    auto age = [newest](std::int64_t lastUsed) {
        return static_cast<std::uint64_t>(newest) - static_cast<std::uint64_t>(lastUsed);
    };
    const auto ageBits = static_cast<unsigned>(std::bit_width(age(oldest)));
    const auto primaryBits = static_cast<unsigned>(std::bit_width(maxPrimary));
    if (primaryBits + ageBits <= 64) {
        std::vector<detail::KeyedIndex> keyed;
        keyed.reserve(ranked.size());
        for (const Ranked& r : ranked) {
            std::uint64_t key = age(r.lastUsed);
            if (r.primary != 0) key |= std::uint64_t{r.primary} << ageBits;
            keyed.push_back({key, r.index});
        }
        detail::stableSortByKey(keyed);
        for (const auto& k : keyed)
            result.push_back(k.index);
        return result;
    }
    std::vector<Ranked> sorted = ranked;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Ranked& a, const Ranked& b) {
        if (a.primary != b.primary) return a.primary < b.primary;
        return a.lastUsed > b.lastUsed;
    });
    for (const Ranked& r : sorted)
        result.push_back(r.index);
    return result;
}

void prefetch(const SwitcherItem& item) {
    const char* p = reinterpret_cast<const char*>(&item);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
}

bool passesScope(const SwitcherItem& item, WindowScope scope) {
    switch (scope) {
    case WindowScope::allApps:
        return true;
    case WindowScope::activeApp:
        return item.isActiveApp && !item.isWindowless();
    }
    return true;
}

bool passesSpaces(const SwitcherItem& item, SpacesOption spaces) {
    switch (spaces) {
    case SpacesOption::all:
        return true;
    case SpacesOption::visible:
        // A minimized window is reachable from the Dock whatever Space it belongs to.
        return item.isWindowless() || item.isMinimized || item.isOnVisibleSpace;
    }
    return true;
}

} // namespace

ItemDisplay display(const SwitcherItem& item, const SwitcherConfig& config) {
    bool anyHidden = false;
    bool anyAtBottom = false;
    auto collect = [&](ItemDisplay setting) {
        anyHidden = anyHidden || setting == ItemDisplay::hidden;
        anyAtBottom = anyAtBottom || setting == ItemDisplay::atBottom;
    };
    if (item.isWindowless()) collect(config.windowless);
    if (item.isMinimized) collect(config.minimized);
    // A windowless entry of a hidden app is governed by the windowless setting alone.
    if (!item.isWindowless() && item.isAppHidden) collect(config.hidden);
    if (anyHidden) return ItemDisplay::hidden;
    if (anyAtBottom) return ItemDisplay::atBottom;
    return ItemDisplay::normal;
}

namespace {

// `take(i)` hands over item i of the input: a copy for a borrowed snapshot, a move for one the
// caller gives up. Everything else reads the input through `items` only.
template <typename Take>
std::vector<SwitcherItem> onePerAppWith(std::span<const SwitcherItem> items, Take take) {
    // Number the pids in order of first occurrence, then one stable ordering brings each group
    // together in that order, its members most recent first.
    std::unordered_map<std::int32_t, std::uint32_t> groupOfPid;
    groupOfPid.reserve(items.size());
    std::vector<Ranked> ranked;
    ranked.reserve(items.size());
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        auto [it, inserted] =
            groupOfPid.try_emplace(items[i].pid, static_cast<std::uint32_t>(groupOfPid.size()));
        ranked.push_back({items[i].lastUsed, it->second, i});
    }
    const std::vector<std::uint32_t> members = ordered(ranked);
    auto groupOf = [&](std::size_t m) { return ranked[members[m]].primary; };

    std::vector<SwitcherItem> entries;
    entries.reserve(groupOfPid.size());
    for (std::size_t begin = 0; begin < members.size();) {
        std::size_t end = begin;
        while (end < members.size() && groupOf(end) == groupOf(begin))
            ++end;

        const SwitcherItem& lead = items[members[begin]];
        std::uint32_t openWindow = UINT32_MAX;
        std::uint32_t anyWindow = UINT32_MAX;
        const std::string* appID = nullptr;
        bool anyHidden = false;
        bool anyActive = false;
        for (std::size_t m = begin; m < end; ++m) {
            const std::uint32_t index = members[m];
            const SwitcherItem& item = items[index];
            if (!item.isWindowless()) {
                if (anyWindow == UINT32_MAX) anyWindow = index;
                if (openWindow == UINT32_MAX && !item.isMinimized) openWindow = index;
            }
            if (appID == nullptr && !item.appID.empty()) appID = &item.appID;
            anyHidden = anyHidden || item.isAppHidden;
            anyActive = anyActive || item.isActiveApp;
        }
        // An app whose windows are all minimized is listed as its most recent minimized window.
        const std::uint32_t representative =
            openWindow != UINT32_MAX ? openWindow
                                     : (anyWindow != UINT32_MAX ? anyWindow : members[begin]);

        // Read what comes from other members before the representative may be moved from.
        const std::int64_t lastUsed = lead.lastUsed; // the app keeps its place in recency order
        const std::int64_t appOrder = lead.appOrder;
        std::string appName = lead.appName;
        std::string appIDText = appID ? *appID : std::string();

        SwitcherItem entry = take(representative);
        entry.lastUsed = lastUsed;
        entry.appID = std::move(appIDText);
        entry.appName = std::move(appName);
        entry.appOrder = appOrder;
        entry.isAppHidden = anyHidden;
        entry.isActiveApp = anyActive;
        entries.push_back(std::move(entry));
        begin = end;
    }

    // Entries are in first-occurrence order of their pid; recency decides, that order breaks ties.
    std::vector<Ranked> entryRanks;
    entryRanks.reserve(entries.size());
    for (std::uint32_t i = 0; i < entries.size(); ++i)
        entryRanks.push_back({entries[i].lastUsed, 0, i});
    const std::vector<std::uint32_t> order = ordered(entryRanks);
    std::vector<SwitcherItem> result;
    result.reserve(entries.size());
    for (std::uint32_t i : order)
        result.push_back(std::move(entries[i]));
    return result;
}

template <typename Take>
std::vector<SwitcherItem> buildWith(std::span<const SwitcherItem> items,
                                    const SwitcherConfig& config, Take take) {
    if (config.onePerApp && config.scope == WindowScope::allApps) return onePerAppWith(items, take);

    // Filtering before ordering keeps the same relative order as ordering first and walking
    // the ordered list, and orders fewer records.
    std::vector<Ranked> kept;
    kept.reserve(items.size());
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        const SwitcherItem& item = items[i];
        if (!passesScope(item, config.scope) || !passesSpaces(item, config.spaces)) continue;
        ItemDisplay cls = display(item, config);
        if (cls == ItemDisplay::hidden) continue;
        // Main list before bottom list, each most recent first; input order breaks ties.
        kept.push_back({item.lastUsed, cls == ItemDisplay::atBottom ? 1u : 0u, i});
    }
    const std::vector<std::uint32_t> order = ordered(kept);

    std::vector<SwitcherItem> result;
    result.reserve(order.size());
    // Recency order scatters the reads over the whole snapshot; fetching a few items ahead keeps
    // a large snapshot from waiting on memory once per item.
    constexpr std::size_t ahead = 8;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k + ahead < order.size()) prefetch(items[order[k + ahead]]);
        result.push_back(take(order[k]));
    }
    return result;
}

} // namespace

std::vector<SwitcherItem> build(std::span<const SwitcherItem> items, const SwitcherConfig& config) {
    return buildWith(items, config, [&](std::uint32_t i) { return items[i]; });
}

std::vector<SwitcherItem> build(std::vector<SwitcherItem>&& items, const SwitcherConfig& config) {
    std::vector<SwitcherItem> owned = std::move(items);
    return buildWith(owned, config, [&](std::uint32_t i) { return std::move(owned[i]); });
}

std::vector<SwitcherItem> onePerApp(std::span<const SwitcherItem> items) {
    return onePerAppWith(items, [&](std::uint32_t i) { return items[i]; });
}

} // namespace trevlin::RecentList
