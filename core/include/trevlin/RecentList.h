// Filters and orders a snapshot of switcher items into the most-recently-used list a switcher
// shows, applying the switcher's scope, Spaces option, display classes and one-per-app mode.
#pragma once

#include "trevlin/ItemDisplay.h"
#include "trevlin/SwitcherConfig.h"
#include "trevlin/SwitcherItem.h"

#include <span>
#include <vector>

namespace trevlin::RecentList {

// The list to show, in display order: items passing scope, Spaces and display class, most
// recent first, with the atBottom items after all normal ones. With onePerApp and scope
// allApps, onePerApp(items) instead. Stable throughout: equal stamps keep input order.
std::vector<SwitcherItem> build(std::span<const SwitcherItem> items, const SwitcherConfig& config);

// The same, consuming a snapshot the caller no longer needs: kept items are moved, not copied,
// which saves copying every title and name of a large snapshot.
std::vector<SwitcherItem> build(std::vector<SwitcherItem>&& items, const SwitcherConfig& config);

// One entry per pid, most recent first: the app's most recent non-minimized window (else its
// most recent window, else its windowless entry), carrying the app's newest stamp, first
// non-empty appID, and whether any member is hidden or active.
std::vector<SwitcherItem> onePerApp(std::span<const SwitcherItem> items);

// The display class of one item under a config: hidden if any setting that applies says hidden,
// else atBottom if any says so, else normal.
ItemDisplay display(const SwitcherItem& item, const SwitcherConfig& config);

} // namespace trevlin::RecentList
