// An action on the panel's selected row.
#pragma once

namespace trevlin {

enum class ItemAction {
    quit,            // quit the row's app
    close,           // close the row's window
    toggleMinimized, // minimize the window, or restore it when minimized
    toggleHidden,    // hide the row's app, or unhide it
};

} // namespace trevlin
