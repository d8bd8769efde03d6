// The most-recently-used list of a switcher. Items are sorted through small (key, index)
// records rather than moved around, so a sort never copies strings.
#include "trevlin/RecentList.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace trevlin::RecentList {

namespace {

struct Ranked {
    std::int64_t lastUsed;
    std::uint32_t index;
    bool atBottom;
};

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

std::vector<SwitcherItem> build(std::span<const SwitcherItem> items, const SwitcherConfig& config) {
    if (config.onePerApp && config.scope == WindowScope::allApps) return onePerApp(items);

    // Filtering before the stable sort keeps the same relative order as sorting first and
    // walking the sorted list, and sorts fewer records.
    std::vector<Ranked> kept;
    kept.reserve(items.size());
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        const SwitcherItem& item = items[i];
        if (!passesScope(item, config.scope) || !passesSpaces(item, config.spaces)) continue;
        ItemDisplay cls = display(item, config);
        if (cls == ItemDisplay::hidden) continue;
        kept.push_back({item.lastUsed, i, cls == ItemDisplay::atBottom});
    }
    // Main list before bottom list, each most recent first; input order breaks ties.
    std::stable_sort(kept.begin(), kept.end(), [](const Ranked& a, const Ranked& b) {
        if (a.atBottom != b.atBottom) return !a.atBottom;
        return a.lastUsed > b.lastUsed;
    });

    std::vector<SwitcherItem> result;
    result.reserve(kept.size());
    for (const Ranked& r : kept)
        result.push_back(items[r.index]);
    return result;
}

std::vector<SwitcherItem> onePerApp(std::span<const SwitcherItem> items) {
    // Number the pids in order of first occurrence, then one stable sort brings each group
    // together in that order, its members most recent first.
    struct Member {
        std::uint32_t group;
        std::int64_t lastUsed;
        std::uint32_t index;
    };
    std::unordered_map<std::int32_t, std::uint32_t> groupOfPid;
    groupOfPid.reserve(items.size());
    std::vector<Member> members;
    members.reserve(items.size());
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        auto [it, inserted] =
            groupOfPid.try_emplace(items[i].pid, static_cast<std::uint32_t>(groupOfPid.size()));
        members.push_back({it->second, items[i].lastUsed, i});
    }
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
        if (a.group != b.group) return a.group < b.group;
        return a.lastUsed > b.lastUsed;
    });

    std::vector<SwitcherItem> entries;
    entries.reserve(groupOfPid.size());
    for (std::size_t begin = 0; begin < members.size();) {
        std::size_t end = begin;
        while (end < members.size() && members[end].group == members[begin].group)
            ++end;

        const SwitcherItem& lead = items[members[begin].index];
        const SwitcherItem* openWindow = nullptr;
        const SwitcherItem* anyWindow = nullptr;
        const std::string* appID = nullptr;
        bool anyHidden = false;
        bool anyActive = false;
        for (std::size_t m = begin; m < end; ++m) {
            const SwitcherItem& item = items[members[m].index];
            if (!item.isWindowless()) {
                if (anyWindow == nullptr) anyWindow = &item;
                if (openWindow == nullptr && !item.isMinimized) openWindow = &item;
            }
            if (appID == nullptr && !item.appID.empty()) appID = &item.appID;
            anyHidden = anyHidden || item.isAppHidden;
            anyActive = anyActive || item.isActiveApp;
        }
        // An app whose windows are all minimized is listed as its most recent minimized window.
        const SwitcherItem& representative =
            openWindow ? *openWindow : (anyWindow ? *anyWindow : lead);

        SwitcherItem entry = representative;
        entry.lastUsed = lead.lastUsed; // the app keeps its place in the recency order
        entry.appID = appID ? *appID : std::string();
        entry.appName = lead.appName;
        entry.appOrder = lead.appOrder;
        entry.isAppHidden = anyHidden;
        entry.isActiveApp = anyActive;
        entries.push_back(std::move(entry));
        begin = end;
    }

    // Entries are in first-occurrence order of their pid; recency decides, that order breaks ties.
    std::vector<std::uint32_t> order(entries.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entries[a].lastUsed > entries[b].lastUsed;
    });
    std::vector<SwitcherItem> result;
    result.reserve(entries.size());
    for (std::uint32_t i : order)
        result.push_back(std::move(entries[i]));
    return result;
}

} // namespace trevlin::RecentList
