// The icon is the menu-bar mark's idle pose, in the brand's light colours on a deep tile.
#include "ui/about/AppIconArt.h"

#include "trevlin/BrandColor.h"
#include "trevlin/HopMotion.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace trevlin::ui::AppIconArt {

namespace {

// Converts the brand colour's red, green and blue components, which fromRgbF takes in 0..1, to a
// QColor with `alpha` as its opacity. The colour is fully opaque by default.
QColor color(const BrandColor& brand, double alpha = 1) {
    return QColor::fromRgbF(static_cast<float>(brand.red), static_cast<float>(brand.green),
                            static_cast<float>(brand.blue), static_cast<float>(alpha));
}

// A packaged icon (installed with the program) wins over the drawing.
QIcon themeIcon() {
    // The theme is looked up once, on the first call, and the result is reused. It is a null icon
    // when the theme has none under that name.
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("trevlin"));
    return icon;
}

void drawTile(QPainter& p, double size) {
    namespace G = HopMotion::Glyph;
    // The tile is inset 4% on each side. At size 64 it runs from 2.56 to 61.44, with a corner
    // radius of 14.08.
    const QRectF tile(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, color(BrandColor::deep()));
    fill.setColorAt(1, color(BrandColor::ink()));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, size * 0.22, size * 0.22);

    // The mark fills the middle of the tile, in its 64-unit design box.
    p.save();
    // The mark's box takes 72% of the tile's width. At size 64 the tile is 58.88 wide, so the
    // scale is 42.39 divided by G::box.
    const double scale = tile.width() * 0.72 / G::box;
    // This moves the origin back from the tile's centre by half the scaled box, so the box ends up
    // centred on the tile.
    p.translate(tile.center() - QPointF(G::box * scale / 2, G::box * scale / 2));
    p.scale(scale, scale);
    const QColor light = color(BrandColor::light());
    p.setBrush(color(BrandColor::light(), G::leftPadOpacity));
    p.drawRoundedRect(QRectF(G::leftPadX, G::padTop, G::padWidth, G::padHeight), G::padCornerRadius,
                      G::padCornerRadius);
    p.setBrush(color(BrandColor::periwinkle(), G::rightPadOpacity));
    p.drawRoundedRect(QRectF(G::rightPadX, G::padTop, G::padWidth, G::padHeight),
                      G::padCornerRadius, G::padCornerRadius);
    QPainterPath arc;
    arc.moveTo(G::arcStart.x, G::arcStart.y);
    arc.quadTo(G::arcControl.x, G::arcControl.y, G::arcEnd.x, G::arcEnd.y);
    p.setBrush(Qt::NoBrush);
    // The arc's width is in box units, so it grows and shrinks with the mark.
    p.setPen(QPen(color(BrandColor::light(), 0.55), G::arcWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(QPointF(G::restX, G::restY), G::ballRadius, G::ballRadius);
    // restore drops the translation and scaling, leaving the painter as the caller passed it.
    p.restore();
}

} // namespace

QPixmap pixmap(int size, qreal devicePixelRatio) {
    // A size of zero or less gives a null pixmap.
    if (size <= 0) return {};
    const QIcon packaged = themeIcon();
    if (!packaged.isNull()) return packaged.pixmap(QSize(size, size), devicePixelRatio);
    // The backing store holds size × ratio device pixels: size 64 at ratio 2 is 128 by 128.
    // Setting the ratio lets the painter keep drawing in 64 logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawTile(p, size);
    return pixmap;
}

QIcon icon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(pixmap(size));
    return icon;
}

} // namespace trevlin::ui::AppIconArt
