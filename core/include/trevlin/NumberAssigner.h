// Number-shortcut digits for windows. Numbers follow the order apps were launched and windows
// were opened, so they stay put as you switch.
#pragma once

#include "trevlin/SwitcherItem.h"

#include <vector>

namespace trevlin::NumberAssigner {

// The same items in the same order, the first ten windows by (appOrder, order) numbered
// 1, 2, … 9, 0 and every other item's number cleared. Windowless entries never get a number.
std::vector<SwitcherItem> assign(std::vector<SwitcherItem> items);

} // namespace trevlin::NumberAssigner
