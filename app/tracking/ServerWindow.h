// What the window server's list says about one window, with the tracker's defaults filled in.
// Rebuilt for every snapshot.
#pragma once

#include "platform/Geometry.h"
#include "platform/Identifiers.h"
#include "platform/WindowServer.h"

#include <cstddef>
#include <cstdint>
#include <utility>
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

/// Window number → ServerWindow for every entry of the window list that carries a number. Should
/// the list name a number twice, the first (front-most) entry counts.
///
/// Kept as one array sorted by number rather than a node-based map: it is built for every
/// snapshot from thousands of entries, and one allocation with binary-search lookups beats a
/// node per window.
class ServerWindowMap {
public:
    using Entry = std::pair<WindowNumber, ServerWindow>;

    ServerWindowMap() = default;
    explicit ServerWindowMap(const std::vector<WindowListEntry>& list);

    const ServerWindow* find(WindowNumber number) const;
    bool contains(WindowNumber number) const { return find(number) != nullptr; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    /// In ascending window-number order.
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

} // namespace trevlin
