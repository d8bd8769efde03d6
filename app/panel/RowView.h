// One row of the switcher list: what it shows, in which order, in which colours, and where the
// typed text is highlighted in its texts.
//
// Left to right, vertically centred and 10 points apart, inside an 8-point inset: an empty
// 14-point slot (the selection dot is drawn there), the 26-point gutter text, the app name
// right-aligned in the app column, the app icon, the title, and flexible space.
#pragma once

#include "panel/PanelMetrics.h"
#include "platform/PanelWindow.h"
#include "trevlin/SwitcherItem.h"

#include <string>
#include <string_view>

namespace trevlin {

struct RowView {
    static constexpr double inset = 8;
    static constexpr double slotWidth = 14;
    static constexpr double gutterWidth = 26;
    static constexpr double spacing = 10;
    /// Rows of minimized windows, hidden apps and windowless entries are faded to this.
    static constexpr double dimmedOpacity = 0.55;
    static constexpr double selectedGutterOpacity = 0.7;

    const SwitcherItem& item;
    bool isSelected = false;
    std::string_view gutter;
    std::string_view query;
    double appColumnWidth = 0;
    PanelMetrics metrics;
    ColorScheme colorScheme = ColorScheme::light;

    /// `text` with the first case- and diacritic-insensitive occurrence of the query coloured:
    /// deep on the selected row's light pill, otherwise deep in light appearance and the
    /// lighter deepOnDark in dark appearance. No colour when the query is empty or the text
    /// does not contain it (a row that matched the search only fuzzily).
    SceneText highlighted(std::string_view text) const;

    /// The window title, or the app name for a windowless entry (which has no title).
    const std::string& titleText() const;
    double opacity() const;
    /// Ink on the selected row's pill, the primary text colour otherwise.
    SceneColor textColor() const;
    SceneColor gutterColor() const;

    /// The row laid out `width` wide with its top edge at `top` (stack coordinates).
    SceneRow layout(int index, double top, double width, AppIconImage icon) const;
};

} // namespace trevlin
