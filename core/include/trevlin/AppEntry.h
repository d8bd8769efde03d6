// AppEntry: the ways the user reaches the running application: its launch, or opening it again
// while it runs.
#pragma once

#include "trevlin/LaunchSource.h"

namespace trevlin {

struct AppEntry {
    enum class Kind { launch, reopen };

    Kind kind = Kind::launch;
    LaunchSource source = LaunchSource::unknown; // meaningful for `launch` only

    static constexpr AppEntry launch(LaunchSource source) { return {Kind::launch, source}; }
    // A re-open carries no source; it is kept `unknown` so that equality compares only the case.
    static constexpr AppEntry reopen() { return {Kind::reopen, LaunchSource::unknown}; }

    friend constexpr bool operator==(const AppEntry&, const AppEntry&) = default;
};

} // namespace trevlin
