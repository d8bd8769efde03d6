// TapAction: the steps the tap health monitor asks the application to carry out, in list order.
#pragma once

#include <string_view>
#include <vector>

namespace trevlin {

enum class TapAction {
    createTap,
    reenableTap,
    destroyTap,
    releaseSystemHotKeys,
    claimSystemHotKeys,
    showWarning,
    clearWarning,
};

using TapActions = std::vector<TapAction>;

std::string_view tapActionName(TapAction action);

// True when the list creates, re-enables or destroys the tap. The health check then looks at
// the tap once more right away, so that the outcome of the attempt is seen without waiting a tick.
bool changesTap(const TapActions& actions);

} // namespace trevlin
