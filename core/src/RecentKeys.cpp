// Keys that cancel a switch in progress.
#include "trevlin/RecentKeys.h"

#include "trevlin/KeyCode.h"

namespace trevlin::RecentKeys {

bool cancels(std::uint16_t keyCode, bool queryIsEmpty) {
    if (keyCode == KeyCode::escape) return true;
    // Command-Period is the platform's traditional cancel, but once a search is typed a period
    // is part of the text.
    if (keyCode == KeyCode::period) return queryIsEmpty;
    return false;
}

} // namespace trevlin::RecentKeys
