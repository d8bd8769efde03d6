// One running app that the window tracker follows.
#pragma once

#include "platform/Accessibility.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <optional>

namespace trevlin {

/// Held by reference (shared pointer) in the tracker, so that a delayed subscription retry can
/// tell whether the app it was scheduled for is still the one tracked under its pid.
struct TrackedApp {
    /// What the workspace last told us about the process; refreshed at every snapshot.
    RunningApplication app;
    /// The application element of the process.
    Element element;
    /// Absent when the observer could not be created.
    std::optional<Observer> observer;
    /// Clock value when the app was first tracked.
    std::int64_t order = 0;
    /// Clock value of the app's last activation.
    std::int64_t lastUsed = 0;
};

} // namespace trevlin
