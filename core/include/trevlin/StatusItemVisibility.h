// Whether the menu-bar icon must be installed or removed after the visibility setting changed.
#pragma once

#include <optional>

namespace trevlin {

enum class StatusItemVisibility { install, remove };

// install when wanted but not installed, remove when installed but not wanted, else nullopt.
constexpr std::optional<StatusItemVisibility> statusItemVisibilityChange(bool installed,
                                                                         bool wanted) {
    if (wanted && !installed) return StatusItemVisibility::install;
    if (installed && !wanted) return StatusItemVisibility::remove;
    return std::nullopt;
}

} // namespace trevlin
