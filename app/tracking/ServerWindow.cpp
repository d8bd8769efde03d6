// Window-list entries read into the tracker's form.
#include "tracking/ServerWindow.h"

namespace trevlin {

ServerWindow ServerWindow::from(const WindowListEntry& entry) {
    ServerWindow w;
    w.layer = entry.layer.value_or(0);
    w.bounds = entry.bounds.value_or(Rect{});
    w.alpha = entry.alpha.value_or(1.0);
    w.isOnscreen = entry.isOnscreen.value_or(false);
    return w;
}

ServerWindowMap serverWindowMap(const std::vector<WindowListEntry>& list) {
    ServerWindowMap map;
    map.reserve(list.size());
    for (const WindowListEntry& entry : list) {
        if (entry.number) map.try_emplace(*entry.number, ServerWindow::from(entry));
    }
    return map;
}

} // namespace trevlin
