// Drawings of the symbols, each in a 24-unit box scaled to the requested size.
#include "ui/alerts/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace trevlin::ui::Symbols {

namespace {

// The outline has 16 steps of π/8 radians each. Even steps are teeth at radius 10.5, and odd steps
// are gaps at radius 8.0, giving 8 teeth.
void gear(QPainter& p, const QColor& c) {
    QPainterPath outline;
    const QPointF centre(12, 12);
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // Alternate outer (tooth) and inner radii, two points per step so teeth have flat tops.
        const double r = (i % 2 == 0) ? 10.5 : 8.0;
        // Each pair of points spans ±0.32 of a step around i·π/8. For i = 0 that is ±0.04π (about
        // ±7.2°), and the lines between pairs make the slanted tooth sides.
        const double a0 = (i - 0.32) * M_PI / teeth;
        const double a1 = (i + 0.32) * M_PI / teeth;
        const QPointF p0 = centre + QPointF(r * std::cos(a0), r * std::sin(a0));
        const QPointF p1 = centre + QPointF(r * std::cos(a1), r * std::sin(a1));
        if (i == 0)
            outline.moveTo(p0);
        else
            outline.lineTo(p0);
        outline.lineTo(p1);
    }
    outline.closeSubpath();
    // Subtracting the 3.6-radius hole from the outline leaves the centre transparent when the path
    // is filled.
    QPainterPath hole;
    hole.addEllipse(centre, 3.6, 3.6);
    p.fillPath(outline.subtracted(hole), c);
}

void rectangleStack(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 8, 18, 13), 2.5, 2.5);
    p.drawLine(QPointF(5.5, 5.5), QPointF(18.5, 5.5));
    p.drawLine(QPointF(8, 3), QPointF(16, 3));
}

void magnifyingGlass(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    // The handle starts at (14.8, 14.8), about 6.8 from the lens centre (4.8√2). That is just
    // outside the 6.5 radius, so it touches the rim.
    p.drawLine(QPointF(14.8, 14.8), QPointF(21, 21));
}

void number(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2.0, Qt::SolidLine, Qt::RoundCap));
    // The bars are slanted, and the lower horizontal sits one unit left of the upper one, which
    // gives the sign its lean.
    p.drawLine(QPointF(9.5, 3.5), QPointF(7.5, 20.5));
    p.drawLine(QPointF(16.5, 3.5), QPointF(14.5, 20.5));
    p.drawLine(QPointF(4.5, 8.5), QPointF(20.5, 8.5));
    p.drawLine(QPointF(3.5, 15.5), QPointF(19.5, 15.5));
}

void warningTriangle(QPainter& p, const QColor& c) {
    QPainterPath triangle;
    triangle.moveTo(12, 2.5);
    triangle.lineTo(22.5, 21);
    triangle.lineTo(1.5, 21);
    triangle.closeSubpath();
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    p.drawPath(triangle);
    // The mark is cut out, so it takes whatever lies behind, as a filled symbol does.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // Under CompositionMode_Clear the source colour is ignored and every covered pixel becomes
    // fully transparent. So the bar and the dot punch through the filled triangle.
    p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 8.5), QPointF(12, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(12, 17.6), 1.3, 1.3);
}

void checkmarkCircle(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
    // This is the same cut-out as the warning triangle: the tick is cleared out of the filled disc
    // rather than painted over it.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::black, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(7, 12.5);
    tick.lineTo(10.5, 16);
    tick.lineTo(17, 8.5);
    p.drawPath(tick);
}

using Drawing = void (*)(QPainter&, const QColor&);

// Names must match exactly. Any other name gives no drawing, which has and pixmap both report.
Drawing drawingFor(const QString& name) {
    if (name == QLatin1String("gearshape")) return gear;
    if (name == QLatin1String("rectangle.stack")) return rectangleStack;
    if (name == QLatin1String("magnifyingglass")) return magnifyingGlass;
    if (name == QLatin1String("number")) return number;
    if (name == QLatin1String("exclamationmark.triangle.fill")) return warningTriangle;
    if (name == QLatin1String("checkmark.circle.fill")) return checkmarkCircle;
    return nullptr;
}

} // namespace

bool has(const QString& name) {
    return drawingFor(name) != nullptr;
}

QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    const Drawing draw = drawingFor(name);
    // An unknown name or a size of zero or less gives a null pixmap.
    if (!draw || size <= 0) return {};
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The painter works in logical pixels, so scaling by size/24 maps the 24-unit box onto the
    // requested size. At size 30, each unit is 1.25 pixels.
    p.scale(size / 24.0, size / 24.0);
    draw(p, color);
    return pixmap;
}

QIcon icon(const QString& name, const QColor& color) {
    QIcon icon;
    for (int size : {16, 20, 24, 32})
        icon.addPixmap(pixmap(name, size, color, 1));
    // Each size is added again at ratio 2, for eight pixmaps in all, so high-density screens get a
    // double-resolution drawing.
    for (int size : {16, 20, 24, 32})
        icon.addPixmap(pixmap(name, size, color, 2));
    return icon;
}

} // namespace trevlin::ui::Symbols
