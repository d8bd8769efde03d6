// Sizes of the panel's rows, fonts and icons for each text size, in points.
#pragma once

#include "trevlin/SettingValues.h"

namespace trevlin {

struct PanelMetrics {
    TextSize textSize = TextSize::medium;

    /// Height of a row, and of a heading.
    constexpr double rowHeight() const {
        switch (textSize) {
        case TextSize::small:
            return 26;
        case TextSize::medium:
            return 30;
        case TextSize::large:
            return 38;
        }
        return 30;
    }

    constexpr double fontSize() const {
        switch (textSize) {
        case TextSize::small:
            return 13;
        case TextSize::medium:
            return 15;
        case TextSize::large:
            return 18;
        }
        return 15;
    }

    constexpr double iconSize() const {
        switch (textSize) {
        case TextSize::small:
            return 18;
        case TextSize::medium:
            return 22;
        case TextSize::large:
            return 28;
        }
        return 22;
    }

    friend constexpr bool operator==(const PanelMetrics&, const PanelMetrics&) = default;
};

} // namespace trevlin
