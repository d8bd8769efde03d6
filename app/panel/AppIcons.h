// The app icons shown in the panel's rows: looked up once per process and kept, so scrolling or
// refiltering never asks the workspace again.
#pragma once

#include "platform/Identifiers.h"
#include "platform/PanelWindow.h"
#include "platform/Workspace.h"

#include <cstddef>
#include <unordered_map>

namespace trevlin {

class AppIcons {
public:
    /// `workspace` outlives the cache.
    explicit AppIcons(Workspace& workspace) : workspace_(workspace) {}

    /// The icon of the app with process `pid`: the cached image when there is one; otherwise the
    /// running app's icon or, when it has none, the generic application icon, cached under the
    /// pid either way. Never empty.
    AppIconImage icon(Pid pid);

    /// The system's generic application icon.
    static AppIconImage genericIcon();

    std::size_t size() const { return cache_.size(); }

private:
    Workspace& workspace_;
    std::unordered_map<Pid, AppIconImage> cache_;
};

} // namespace trevlin
