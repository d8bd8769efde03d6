// The Screens and Pointer ports from Qt's view of the displays: the primary display first, the
// available geometry as the visible frame, and the pointer from the cursor position.
#pragma once

#include "platform/Pointer.h"
#include "platform/Screens.h"

namespace trevlin::ui {

class QtScreens final : public Screens {
public:
    std::vector<Screen> screens() override;
    /// The screen under the pointer: X11 has no "key window's screen" of its own, and the user's
    /// attention follows the pointer more often than not.
    std::optional<Screen> mainScreen() override;
};

class QtPointer final : public Pointer {
public:
    Point location() override;
};

} // namespace trevlin::ui
