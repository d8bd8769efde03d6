// Text forms of the tap's status and actions, for log lines and test output.
#include "trevlin/TapStatus.h"

#include "trevlin/TapAction.h"

#include <algorithm>

namespace trevlin {

// Only the recovering kind puts a number into its text; attempt 3 gives "recovering(attempt: 3)".
// The return after the switch is reached only for a kind value outside the listed enumerators.
std::string describe(const TapStatus& status) {
    switch (status.kind) {
    case TapStatus::Kind::healthy:
        return "healthy";
    case TapStatus::Kind::recovering:
        return "recovering(attempt: " + std::to_string(status.attempt) + ")";
    case TapStatus::Kind::needsPermission:
        return "needsPermission";
    case TapStatus::Kind::failed:
        return "failed";
    }
    return "unknown";
}

// The names are string literals, which have static storage, so the returned views stay valid for
// the whole program.
std::string_view tapActionName(TapAction action) {
    switch (action) {
    case TapAction::createTap:
        return "createTap";
    case TapAction::reenableTap:
        return "reenableTap";
    case TapAction::destroyTap:
        return "destroyTap";
    case TapAction::releaseSystemHotKeys:
        return "releaseSystemHotKeys";
    case TapAction::claimSystemHotKeys:
        return "claimSystemHotKeys";
    case TapAction::showWarning:
        return "showWarning";
    case TapAction::clearWarning:
        return "clearWarning";
    }
    return "unknown";
}

// True when at least one action creates, re-enables or destroys the tap. Lists holding only
// hot-key or warning actions give false, and so does an empty list.
bool changesTap(const TapActions& actions) {
    return std::any_of(actions.begin(), actions.end(), [](TapAction action) {
        return action == TapAction::createTap || action == TapAction::reenableTap ||
               action == TapAction::destroyTap;
    });
}

} // namespace trevlin
