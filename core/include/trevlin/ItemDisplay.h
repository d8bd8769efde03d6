// Where a switcher puts a kind of item (minimized windows, windows of hidden apps, windowless
// apps). Stored as its raw text.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace trevlin {

enum class ItemDisplay {
    normal,   // "normal": at its most-recently-used position
    atBottom, // "atBottom": after all normal items
    hidden,   // "hidden": not listed
};

inline constexpr std::array<ItemDisplay, 3> allItemDisplays{
    ItemDisplay::normal, ItemDisplay::atBottom, ItemDisplay::hidden};

constexpr std::string_view rawValue(ItemDisplay display) {
    switch (display) {
    case ItemDisplay::normal:
        return "normal";
    case ItemDisplay::atBottom:
        return "atBottom";
    case ItemDisplay::hidden:
        return "hidden";
    }
    return "normal";
}

// The case whose raw text is exactly `raw` (case-sensitive), or nullopt.
constexpr std::optional<ItemDisplay> itemDisplayFromRawValue(std::string_view raw) {
    for (ItemDisplay d : allItemDisplays) {
        if (rawValue(d) == raw) return d;
    }
    return std::nullopt;
}

} // namespace trevlin
