// Which Spaces (virtual desktops) a switcher lists windows from. Stored as its raw text.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace trevlin {

enum class SpacesOption {
    all,     // "all": windows on every Space
    visible, // "visible": windows on Spaces shown now, plus minimized windows and windowless apps
};

inline constexpr std::array<SpacesOption, 2> allSpacesOptions{SpacesOption::all,
                                                              SpacesOption::visible};

constexpr std::string_view rawValue(SpacesOption option) {
    switch (option) {
    case SpacesOption::all:
        return "all";
    case SpacesOption::visible:
        return "visible";
    }
    return "all";
}

// The case whose raw text is exactly `raw` (case-sensitive), or nullopt.
constexpr std::optional<SpacesOption> spacesOptionFromRawValue(std::string_view raw) {
    for (SpacesOption o : allSpacesOptions) {
        if (rawValue(o) == raw) return o;
    }
    return std::nullopt;
}

} // namespace trevlin
