// Which apps' windows a switcher lists. Stored as its raw text.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace trevlin {

enum class WindowScope {
    allApps,   // "allApps": windows of all apps
    activeApp, // "activeApp": only windows of the frontmost app
};

inline constexpr std::array<WindowScope, 2> allWindowScopes{WindowScope::allApps,
                                                            WindowScope::activeApp};

constexpr std::string_view rawValue(WindowScope scope) {
    switch (scope) {
    case WindowScope::allApps:
        return "allApps";
    case WindowScope::activeApp:
        return "activeApp";
    }
    return "allApps";
}

// The case whose raw text is exactly `raw` (case-sensitive), or nullopt.
constexpr std::optional<WindowScope> windowScopeFromRawValue(std::string_view raw) {
    for (WindowScope s : allWindowScopes) {
        if (rawValue(s) == raw) return s;
    }
    return std::nullopt;
}

} // namespace trevlin
