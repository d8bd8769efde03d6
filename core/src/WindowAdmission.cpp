// Admission and liveness rules for other apps' windows.
#include "trevlin/WindowAdmission.h"

namespace trevlin::WindowAdmission {

bool hasWindowSubrole(std::optional<std::string_view> subrole) {
    return subrole && (*subrole == Subrole::standard || *subrole == Subrole::dialog);
}

bool isSwitchable(const Facts& facts) {
    if (!hasWindowSubrole(facts.subrole)) return false;
    // Each test is written so that it passes only for a real number: NaN fails every
    // comparison, so a window with a NaN size or alpha is refused.
    if (!(facts.alpha > 0.0)) return false;
    if (!(facts.width >= minimumWidth) || !(facts.height >= minimumHeight)) return false;
    if (facts.layer < 0 || facts.layer > floatingLevel) return false;
    if (facts.layer == 0) return true;
    // Floating windows count only as the app's main window (tool palettes are never main).
    return facts.isMain.value_or(false);
}

bool isStillOpen(bool isOnscreen, bool isMinimized, bool isAppHidden, int spaceCount,
                 bool isOnVisibleSpace) {
    // Off screen for a reason we know of (minimized, hidden app, on another Space) still means
    // open; off screen for no such reason means the window is gone or going.
    return isOnscreen || isMinimized || isAppHidden || (spaceCount > 0 && !isOnVisibleSpace);
}

} // namespace trevlin::WindowAdmission
