// TapSnapshot: what the health check saw of the keyboard tap at one moment.
#pragma once

namespace trevlin {

struct TapSnapshot {
    bool trusted = false;    // the process holds the Accessibility permission
    bool tapExists = false;  // the keyboard tap's port exists
    bool tapEnabled = false; // the port exists and the window server reports it enabled

    friend bool operator==(const TapSnapshot&, const TapSnapshot&) = default;
};

} // namespace trevlin
