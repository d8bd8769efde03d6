// Panel size, placement and scrolling arithmetic.
#include "panel/PanelGeometry.h"

#include <algorithm>

namespace trevlin {

double PanelGeometry::fieldHeight(const PanelMetrics& metrics) {
    // Two row heights plus 10 and 1 points; a row height of 20 gives 51.
    return 2 * metrics.rowHeight() + 10 + 1;
}

double PanelGeometry::contentHeight(const PanelMetrics& metrics, std::size_t itemCount,
                                    bool hasLeadTitle, bool showsSearchField) {
    const double h = metrics.rowHeight();
    // An empty list still gets one row's height.
    const double rows = static_cast<double>(std::max<std::size_t>(itemCount, 1));
    const double headings =
        hasLeadTitle ? static_cast<double>(std::min<std::size_t>(itemCount, 2)) : 0.0;
    const double field = showsSearchField ? fieldHeight(metrics) : 0.0;
    return h * rows + h * headings + 2 * listMargin + field;
}

Rect PanelGeometry::frame(const Rect& visibleFrame, double contentHeight, bool showsSearchField,
                          double panelWidth) {
    const Rect& v = visibleFrame;
    // The height is capped at `maximumHeightShare` of the visible height and kept at 0 or above.
    const double height =
        std::max(0.0, std::min(v.size.height * maximumHeightShare, contentHeight));
    // std::min keeps the screen's limit when the setting is not a number.
    const double width = std::max(0.0, std::min(v.size.width - screenInset, panelWidth));
    // With a search field the top sits a fixed share below the visible top, so the top edge does
    // not move as results change. Without one the panel is centred vertically.
    const double top = showsSearchField ? v.maxY() - searchTopShare * v.size.height
                                        : v.minY() + v.size.height / 2 + height / 2;
    const double x = v.minX() + v.size.width / 2 - width / 2;
    return Rect{{x, top - height}, {width, height}};
}

double PanelGeometry::reveal(double offset, double top, double height, double viewport) {
    if (top < offset) return top;
    // For a row below the view, the offset aligns the row's bottom with the viewport's bottom, but
    // never passes the row's top when the row is taller than the viewport. With offset 0, viewport
    // 100, top 120 and height 20, the result is 40.
    if (top + height > offset + viewport) return std::min(top, top + height - viewport);
    return offset;
}

} // namespace trevlin
