/*
 * Decides from two environment variables, read through the given getenv, whether the process runs
 * in a Wayland session.
 */
#include "ui/Session.h"

namespace trevlin::ui {

bool isWaylandSession(const std::function<std::optional<std::string>(const char*)>& getenv) {
    if (auto type = getenv("XDG_SESSION_TYPE"); type && *type == "wayland") return true;
    if (auto display = getenv("WAYLAND_DISPLAY"); display && !display->empty()) return true;
    return false;
}

} // namespace trevlin::ui
