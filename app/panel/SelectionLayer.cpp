// Selection pill and dot geometry.
#include "panel/SelectionLayer.h"

namespace trevlin {

// The pill fills the row. The dot sits in the row's slot at x 8 and is centred vertically, which
// is (30 − 14) / 2 = 8 below the top at medium size.
SelectionGeometry SelectionLayer::geometry(double top) const {
    const double h = metrics.rowHeight();
    SelectionGeometry g;
    g.pill = Rect{{0, top}, {width, h}};
    g.pillCornerRadius = pillCornerRadius;
    g.pillColor = SceneColor{SceneColor::Kind::light};
    g.dot = Rect{{dotX, top + (h - dotSize) / 2}, {dotSize, dotSize}};
    g.dotColor = SceneColor{SceneColor::Kind::deep};
    return g;
}

} // namespace trevlin
