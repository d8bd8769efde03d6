// MenuBarAlert: which template image the menu-bar icon shows for the tap's status.
#pragma once

#include "trevlin/TapStatus.h"

namespace trevlin {

enum class MenuBarAlert { normal, tapProblem };

constexpr MenuBarAlert menuBarAlert(const TapStatus& status) {
    return status.isHealthy() ? MenuBarAlert::normal : MenuBarAlert::tapProblem;
}

} // namespace trevlin
