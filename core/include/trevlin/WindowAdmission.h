// Which windows of other apps belong in the switcher, judged from facts the window tracker
// gathers from the accessibility interface and the window server. Pure rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trevlin::WindowAdmission {

namespace Subrole {
inline constexpr std::string_view standard = "AXStandardWindow";
inline constexpr std::string_view dialog = "AXDialog";
} // namespace Subrole

inline constexpr double minimumWidth = 100.0; // points, inclusive
inline constexpr double minimumHeight = 50.0; // points, inclusive
inline constexpr int floatingLevel = 3;       // highest window-server layer still admitted

struct Facts {
    std::optional<std::string> subrole{}; // accessibility subrole
    int layer = 0;                        // window-server layer; 0 for normal windows
    double width = 0;
    double height = 0;
    double alpha = 0;
    std::optional<bool> isMain{}; // "AXMain", gathered only for layer 1 or more

    friend bool operator==(const Facts&, const Facts&) = default;
};

// True exactly for "AXStandardWindow" and "AXDialog" (whole text, case-sensitive).
// Takes optional std::string as well.
bool hasWindowSubrole(std::optional<std::string_view> subrole);

// Window subrole, visible (alpha > 0), at least 100 × 50, layer 0 … 3, and above layer 0 only
// as the app's main window. Any NaN refuses.
bool isSwitchable(const Facts& facts);

// Whether an admitted window still belongs in a snapshot: on screen, minimized, its app hidden,
// or on some Space that is not shown right now.
bool isStillOpen(bool isOnscreen, bool isMinimized, bool isAppHidden, int spaceCount,
                 bool isOnVisibleSpace);

} // namespace trevlin::WindowAdmission
