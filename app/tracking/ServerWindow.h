// What the window server's list says about one window, with the tracker's defaults filled in.
// Rebuilt for every snapshot.
#pragma once

#include "platform/Geometry.h"
#include "platform/Identifiers.h"
#include "platform/WindowServer.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace trevlin {

struct ServerWindow {
    std::int64_t layer = 0;  // 0 when missing
    Rect bounds;             // the zero rectangle when missing
    double alpha = 1.0;      // 1.0 when missing
    bool isOnscreen = false; // false when missing

    static ServerWindow from(const WindowListEntry& entry);

    friend bool operator==(const ServerWindow&, const ServerWindow&) = default;
};

using ServerWindowMap = std::unordered_map<WindowNumber, ServerWindow>;

/// Every entry of the window list that carries a window number. Should the list name a number
/// twice, the first (front-most) entry counts.
ServerWindowMap serverWindowMap(const std::vector<WindowListEntry>& list);

} // namespace trevlin
