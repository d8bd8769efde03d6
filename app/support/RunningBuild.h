// The running build's identity, as the build system stamped it: the display version (the CMake
// project version, e.g. "0.1.0") and the build number (the TREVLIN_BUILD_NUMBER cache variable,
// an integer that grows with every release; empty in a developer's build).
//
// The update check compares the build number with the feed's; the issue report sends both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trevlin {

struct RunningBuild {
    /// The display version; nothing when the build did not say.
    std::optional<std::string> version;
    /// The build number as text, as the build system gave it; nothing when it did not.
    std::optional<std::string> build;

    /// This program's values.
    static RunningBuild current();

    /// The build number read as a decimal integer (an optional leading "+" or "-" is accepted);
    /// nothing when it is missing or anything else, and then the build cannot be determined.
    std::optional<std::int64_t> buildNumber() const;
    /// The display version, or "unknown".
    std::string displayVersion() const;

    static std::optional<std::int64_t> parseBuildNumber(std::string_view text);

    bool operator==(const RunningBuild&) const = default;
};

} // namespace trevlin
