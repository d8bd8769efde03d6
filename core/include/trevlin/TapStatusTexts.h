// TapStatusTexts: the words the menu-bar item and the General pane show for each tap status.
#pragma once

#include "trevlin/TapStatus.h"

#include <optional>
#include <string>
#include <string_view>

namespace trevlin {

struct TapStatusTexts {
    // Icon tool tip and, followed by an ellipsis, the warning menu item. Absent when healthy.
    std::optional<std::string_view> shortMessage;
    // The General pane's warning section. Absent when healthy (the section is not shown).
    std::optional<std::string_view> explanation;

    friend bool operator==(const TapStatusTexts&, const TapStatusTexts&) = default;
};

TapStatusTexts tapStatusTexts(const TapStatus& status);

// The warning menu item's title: the short message followed by "…", absent when healthy.
std::optional<std::string> warningMenuItemTitle(const TapStatus& status);

} // namespace trevlin
