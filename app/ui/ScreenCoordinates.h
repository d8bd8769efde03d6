// Conversion between the application's screen coordinates (origin at the bottom-left corner of
// the primary display, y upward) and Qt's global coordinates (origin at the top-left corner of
// the virtual desktop, y downward).
#pragma once

#include "platform/Geometry.h"

#include <QPointF>
#include <QRect>
#include <QRectF>

namespace trevlin::ui {

struct ScreenCoordinates {
    /// The primary display's geometry in Qt's coordinates.
    QRect primary;

    /// The primary display of the running application (an empty rectangle without one).
    static ScreenCoordinates current();

    QRectF toQt(const Rect& r) const {
        return QRectF(r.origin.x, bottom() - r.origin.y - r.size.height, r.size.width,
                      r.size.height);
    }
    Rect fromQt(const QRectF& r) const {
        return Rect{{r.x(), bottom() - r.y() - r.height()}, {r.width(), r.height()}};
    }
    QPointF toQt(Point p) const { return QPointF(p.x, bottom() - p.y); }
    Point fromQt(QPointF p) const { return Point{p.x(), bottom() - p.y()}; }

private:
    /// The y of Qt's coordinates that is the application's y = 0: the primary display's bottom.
    double bottom() const { return primary.y() + primary.height(); }
};

} // namespace trevlin::ui
