// Screens port: the displays' frames in screen coordinates (origin bottom-left, y upward).
#pragma once

#include "platform/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace trevlin {

struct Screen {
    std::string name;
    Rect frame;
    Rect visibleFrame; // without the menu bar and the Dock

    friend bool operator==(const Screen&, const Screen&) = default;
};

class Screens {
public:
    virtual ~Screens() = default;

    /// All screens; the first is the primary one (with the menu bar). Empty when there is none.
    virtual std::vector<Screen> screens() = 0;
    /// The screen holding the key window; empty when there is none.
    virtual std::optional<Screen> mainScreen() = 0;
};

} // namespace trevlin
