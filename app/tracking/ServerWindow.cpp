// Window-list entries read into the tracker's form.
#include "tracking/ServerWindow.h"

#include <algorithm>

namespace trevlin {

ServerWindow ServerWindow::from(const WindowListEntry& entry) {
    ServerWindow w;
    w.layer = entry.layer.value_or(0);
    w.bounds = entry.bounds.value_or(Rect{});
    w.alpha = entry.alpha.value_or(1.0);
    w.isOnscreen = entry.isOnscreen.value_or(false);
    return w;
}

ServerWindowMap::ServerWindowMap(const std::vector<WindowListEntry>& list) {
    // Sort compact keys (number above, list position below) instead of the entries themselves:
    // equal numbers then come out in list order, so the first entry of a duplicated number
    // wins, and the sort moves eight bytes per entry.
    std::vector<std::uint64_t> keys;
    keys.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].number)
            keys.push_back(std::uint64_t{*list[i].number} << 32 | static_cast<std::uint32_t>(i));
    }
    std::sort(keys.begin(), keys.end());

    entries_.reserve(keys.size());
    for (std::uint64_t key : keys) {
        const auto number = static_cast<WindowNumber>(key >> 32);
        if (!entries_.empty() && entries_.back().first == number) continue;
        entries_.emplace_back(number, ServerWindow::from(list[key & 0xFFFFFFFFu]));
    }
}

const ServerWindow* ServerWindowMap::find(WindowNumber number) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), number,
                               [](const Entry& e, WindowNumber n) { return e.first < n; });
    return it != entries_.end() && it->first == number ? &it->second : nullptr;
}

} // namespace trevlin
