// LaunchHop: the one-time hop of the app icon in the preferences header, from the first showing
// of Preferences until it has played.
#pragma once

#include "platform/Identifiers.h"

namespace trevlin {

struct LaunchHop {
    enum class Kind { pending, playing, done };

    Kind kind = Kind::pending;
    Seconds start = 0;         // meaningful for `playing`
    bool reduceMotion = false; // meaningful for `playing`

    static constexpr LaunchHop pending() { return {}; }
    static constexpr LaunchHop playing(Seconds start, bool reduceMotion) {
        return {Kind::playing, start, reduceMotion};
    }
    static constexpr LaunchHop done() { return {Kind::done, 0, false}; }

    friend constexpr bool operator==(const LaunchHop&, const LaunchHop&) = default;
};

} // namespace trevlin
