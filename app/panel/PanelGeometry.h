// Where the panel goes and how big it is: the pure arithmetic behind showing the panel, and the
// smallest scroll that brings a row into view.
#pragma once

#include "panel/PanelMetrics.h"
#include "platform/Geometry.h"

#include <cstddef>

namespace trevlin {

struct PanelGeometry {
    /// Margin of the list on every side.
    static constexpr double listMargin = 8;
    /// Space kept between the panel and the sides of the screen, in total.
    static constexpr double screenInset = 40;
    /// The panel never grows beyond this share of the screen's visible height; longer lists
    /// scroll.
    static constexpr double maximumHeightShare = 0.85;
    /// With the search field, the panel's top edge sits this share of the visible height below
    /// the visible top, so it grows and shrinks downward while results change.
    static constexpr double searchTopShare = 0.08;

    /// The search field row and its divider: two rows plus 10, plus the 1-point divider.
    static double fieldHeight(const PanelMetrics& metrics);

    /// Height the contents want: one row per item (at least one, for "No matching windows"),
    /// the headings a lead title brings (one per row up to two), the list margins and the field.
    static double contentHeight(const PanelMetrics& metrics, std::size_t itemCount,
                                bool hasLeadTitle, bool showsSearchField);

    /// The panel's frame on a screen whose visible frame is `visibleFrame`, in screen
    /// coordinates (y upward): at most 85 % of the visible height, at most 40 points narrower
    /// than it and no wider than `panelWidth`, centred horizontally; centred vertically, or
    /// hung from a fixed top edge when the search field is shown. Never of negative size.
    static Rect frame(const Rect& visibleFrame, double contentHeight, bool showsSearchField,
                      double panelWidth);

    /// The scroll offset that shows the span [top, top + height) of a scroll view's content in a
    /// viewport `viewport` high, moving as little as possible from `offset`.
    static double reveal(double offset, double top, double height, double viewport);
};

} // namespace trevlin
