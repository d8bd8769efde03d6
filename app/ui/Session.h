// The kind of desktop session Trevlin is started in. On Wayland, global key grabs cannot reach
// the native windows, so the program refuses to run there unless the user forces X11 mode for a
// desktop whose applications all run under XWayland.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace trevlin::ui {

inline constexpr const char* forceX11Flag = "--force-x11";

inline constexpr const char* waylandMessage =
    "Trevlin: this is a Wayland session, where Trevlin cannot see the keys it needs or switch "
    "other applications' windows; log in to an X11 session, or start Trevlin with --force-x11 "
    "if every application here runs under XWayland";

/// A session is Wayland when XDG_SESSION_TYPE says "wayland" or WAYLAND_DISPLAY is set (and not
/// empty). `getenv` reads one variable; nothing when unset.
bool isWaylandSession(const std::function<std::optional<std::string>(const char*)>& getenv);

} // namespace trevlin::ui
