// Own-windows port: Trevlin's own windows (preferences, issue report) as its toolkit sees them.
#pragma once

#include "platform/Cancellable.h"
#include "platform/Identifiers.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {

struct OwnWindow {
    WindowNumber number = 0; // 0 while the window has no window-server number yet
    std::string title;
    bool isVisible = false;
    bool isMiniaturized = false;
    bool isTitled = false;
    bool isPanel = false;
    bool isNormalLevel = false;
    bool canBecomeKey = false;

    friend bool operator==(const OwnWindow&, const OwnWindow&) = default;
};

class OwnWindows {
public:
    virtual ~OwnWindows() = default;

    /// The application's windows in the toolkit's list order.
    virtual std::vector<OwnWindow> windows() = 0;
    /// Called on the main queue whenever one of the application's windows becomes key.
    virtual Cancellable subscribeBecameKey(std::function<void(const OwnWindow&)> handler) = 0;

    virtual bool deminiaturize(WindowNumber window) = 0;
    /// Makes the window key and orders it to the front.
    virtual bool makeKeyAndOrderFront(WindowNumber window) = 0;
    /// Closes the window as a click on its close button would.
    virtual bool performClose(WindowNumber window) = 0;
};

} // namespace trevlin
