// The option types that settings hold: which keys arm Fast Search, the panel's theme, text size
// and screen. Each is stored by its raw text, the case name.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string_view>

namespace trevlin {

// A modifier key that arms Fast Search when held alone.
enum class FastSearchKey { function, leftCommand, rightCommand, leftOption, rightOption };
// The panel's appearance. `automatic` is stored as "auto" (a reserved word in C++).
enum class Theme { automatic, dark, light };
// The panel's row, font and icon sizes.
enum class TextSize { small, medium, large };
// Which display shows the panel.
enum class PanelScreen { primary, active };

// The set stored under "fastSearchKeys"; iterates in case order.
using FastSearchKeys = std::set<FastSearchKey>;

inline constexpr std::array<FastSearchKey, 5> allFastSearchKeys{
    FastSearchKey::function, FastSearchKey::leftCommand, FastSearchKey::rightCommand,
    FastSearchKey::leftOption, FastSearchKey::rightOption};
inline constexpr std::array<Theme, 3> allThemes{Theme::automatic, Theme::dark, Theme::light};
inline constexpr std::array<TextSize, 3> allTextSizes{TextSize::small, TextSize::medium,
                                                      TextSize::large};
inline constexpr std::array<PanelScreen, 2> allPanelScreens{PanelScreen::primary,
                                                            PanelScreen::active};

constexpr std::string_view rawValue(FastSearchKey key) {
    switch (key) {
    case FastSearchKey::function:
        return "function";
    case FastSearchKey::leftCommand:
        return "leftCommand";
    case FastSearchKey::rightCommand:
        return "rightCommand";
    case FastSearchKey::leftOption:
        return "leftOption";
    case FastSearchKey::rightOption:
        return "rightOption";
    }
    return "function";
}

constexpr std::string_view rawValue(Theme theme) {
    switch (theme) {
    case Theme::automatic:
        return "auto";
    case Theme::dark:
        return "dark";
    case Theme::light:
        return "light";
    }
    return "dark";
}

constexpr std::string_view rawValue(TextSize size) {
    switch (size) {
    case TextSize::small:
        return "small";
    case TextSize::medium:
        return "medium";
    case TextSize::large:
        return "large";
    }
    return "medium";
}

constexpr std::string_view rawValue(PanelScreen screen) {
    switch (screen) {
    case PanelScreen::primary:
        return "primary";
    case PanelScreen::active:
        return "active";
    }
    return "active";
}

namespace detail {
template <typename Enum, std::size_t count>
constexpr std::optional<Enum> fromRaw(const std::array<Enum, count>& cases, std::string_view raw) {
    for (Enum value : cases)
        if (rawValue(value) == raw) return value;
    return std::nullopt;
}
} // namespace detail

// The case whose raw text is exactly `raw` (case-sensitive), or nothing.
constexpr std::optional<FastSearchKey> fastSearchKeyFromRawValue(std::string_view raw) {
    return detail::fromRaw(allFastSearchKeys, raw);
}
constexpr std::optional<Theme> themeFromRawValue(std::string_view raw) {
    return detail::fromRaw(allThemes, raw);
}
constexpr std::optional<TextSize> textSizeFromRawValue(std::string_view raw) {
    return detail::fromRaw(allTextSizes, raw);
}
constexpr std::optional<PanelScreen> panelScreenFromRawValue(std::string_view raw) {
    return detail::fromRaw(allPanelScreens, raw);
}

} // namespace trevlin
