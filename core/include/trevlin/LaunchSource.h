// LaunchSource: who started this run of the application, as told by its launch event.
#pragma once

namespace trevlin {

enum class LaunchSource { user, loginItem, unknown };

// `unknown` without a launch event, else `loginItem` when the event says so, else `user`.
constexpr LaunchSource launchSource(bool hasLaunchEvent, bool launchedAsLoginItem) {
    if (!hasLaunchEvent) return LaunchSource::unknown;
    return launchedAsLoginItem ? LaunchSource::loginItem : LaunchSource::user;
}

} // namespace trevlin
