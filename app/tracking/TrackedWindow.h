// One window of a tracked app, as the window tracker knows it between snapshots.
#pragma once

#include "platform/Accessibility.h"
#include "platform/Identifiers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trevlin {

struct TrackedWindow {
    /// Window-server window number.
    WindowNumber id = 0;
    /// Owning process.
    Pid pid = 0;
    /// The window element.
    Element element;
    /// "AXSubrole" read at registration and not refreshed. Only windows whose subrole is one of
    /// the admitted window subroles are ever registered, so this always points at one of the
    /// constants of WindowAdmission::Subrole; no per-window copy of the text is kept.
    std::optional<std::string_view> subrole;
    /// "AXTitle" (or ""), refreshed on title changes.
    std::string title;
    /// "AXMinimized" at registration, then kept by notifications.
    bool isMinimized = false;
    /// Every window notification was subscribed. Without them the title and minimized state
    /// would go stale, so a snapshot reads them afresh for an unwatched window.
    bool isWatched = false;
    /// Clock value at registration.
    std::int64_t order = 0;
    /// Clock value of the window's last use.
    std::int64_t lastUsed = 0;
};

} // namespace trevlin
