// TapStatus: the keyboard tap's published health, shown by the menu-bar item and Preferences.
#pragma once

#include <string>

namespace trevlin {

struct TapStatus {
    enum class Kind { healthy, recovering, needsPermission, failed };

    Kind kind = Kind::healthy;
    // Failures counted so far; meaningful only for `recovering` and kept 0 for every other case,
    // so that comparing all fields compares the case and the attempt.
    int attempt = 0;

    static constexpr TapStatus healthy() { return {Kind::healthy, 0}; }
    static constexpr TapStatus recovering(int attempt) { return {Kind::recovering, attempt}; }
    static constexpr TapStatus needsPermission() { return {Kind::needsPermission, 0}; }
    static constexpr TapStatus failed() { return {Kind::failed, 0}; }

    constexpr bool isHealthy() const { return kind == Kind::healthy; }

    friend constexpr bool operator==(const TapStatus&, const TapStatus&) = default;
};

// "healthy", "recovering(attempt: 2)", ... for log lines and test output.
std::string describe(const TapStatus& status);

} // namespace trevlin
