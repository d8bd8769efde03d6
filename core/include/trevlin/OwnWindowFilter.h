// Which of Trevlin's own windows (preferences, issue report) the switcher lists. The switcher
// panel itself is a panel above the normal level, so it never lists itself.
#pragma once

namespace trevlin::OwnWindowFilter {

struct Window {
    bool isVisible = false;      // ordered in on screen
    bool isMiniaturized = false; // minimized into the Dock
    bool isTitled = false;       // has a title bar
    bool isPanel = false;        // utility or floating panel
    bool isNormalLevel = false;  // at window level 0
    bool canBecomeKey = false;

    friend bool operator==(const Window&, const Window&) = default;
};

// Visible or minimized, titled, not a panel, at the normal level, able to become key.
constexpr bool isSwitchable(const Window& w) {
    return (w.isVisible || w.isMiniaturized) && w.isTitled && !w.isPanel && w.isNormalLevel &&
           w.canBecomeKey;
}

} // namespace trevlin::OwnWindowFilter
