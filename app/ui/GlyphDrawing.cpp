// The mark's shapes, in the 64-unit box: two rounded pads, the arc between them (a quadratic
// curve drawn as the equivalent cubic) and the ball, squashed as the pose says.
#include "ui/GlyphDrawing.h"

#include "trevlin/BrandColor.h"
#include "ui/SceneColors.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>
#include <functional>
#include <utility>

namespace trevlin::ui {

namespace G = HopMotion::Glyph;

GlyphColors GlyphColors::brand() {
    const QColor periwinkle = brandColor(BrandColor::periwinkle());
    return GlyphColors{periwinkle, periwinkle, periwinkle};
}

GlyphColors GlyphColors::black() {
    return GlyphColors{Qt::black, Qt::black, Qt::black};
}

namespace GlyphDrawing {

void frame(QPainter& painter, const HopMotion::GlyphFrame& pose, const GlyphColors& colors) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);

    auto pad = [&](double x, double opacity) {
        QColor c = colors.pads;
        c.setAlphaF(c.alphaF() * static_cast<float>(opacity));
        QPainterPath path;
        path.addRoundedRect(QRectF(x, G::padTop, G::padWidth, G::padHeight), G::padCornerRadius,
                            G::padCornerRadius);
        painter.fillPath(path, c);
    };
    pad(G::leftPadX, pose.leftPadOpacity);
    pad(G::rightPadX, pose.rightPadOpacity);

    // The quadratic arc as a cubic: each control point two thirds of the way from its end point
    // towards the quadratic's control point.
    const QPointF start(G::arcStart.x, G::arcStart.y);
    const QPointF control(G::arcControl.x, G::arcControl.y);
    const QPointF end(G::arcEnd.x, G::arcEnd.y);
    QPainterPath arc(start);
    arc.cubicTo(start + (control - start) * (2.0 / 3.0), end + (control - end) * (2.0 / 3.0), end);
    QPen pen(colors.arc, G::arcWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(arc, pen);

    painter.setBrush(colors.ball);
    painter.drawEllipse(QPointF(pose.ballX, pose.ballY), G::ballRadius * pose.scaleX,
                        G::ballRadius * pose.scaleY);
    painter.restore();
}

QImage image(const HopMotion::GlyphFrame& pose, int pixels, const GlyphColors& colors,
             bool warning) {
    QImage layer(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.scale(pixels / G::box, pixels / G::box);
        frame(painter, pose, colors);
        if (warning) {
            // A round badge with an exclamation mark in the top-left corner, where the mark is
            // empty, so the warning reads at a glance even at 16 pixels.
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xE0, 0x8A, 0x00));
            painter.drawEllipse(QPointF(13, 15), 12, 12);
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(QRectF(10.5, 5.5, 5, 12), 2.5, 2.5);
            painter.drawEllipse(QPointF(13, 22.5), 2.8, 2.8);
        }
    }
    if (pose.opacity >= 1) return layer;
    // The whole mark fades as one, so overlapping parts do not show through each other.
    QImage faded(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(pose.opacity);
    painter.drawImage(0, 0, layer);
    return faded;
}

} // namespace GlyphDrawing

namespace BrandImages {

namespace {

constexpr std::array<int, 7> statusSizes{16, 22, 24, 32, 44, 48, 64};
constexpr std::array<int, 6> appIconSizes{16, 32, 48, 64, 128, 256};

// An icon drawn at the size asked for, when asked: a program that idles for hours holds no
// pixels of icons a window or tray may never ask for (the application icon's six sizes alone
// are 350 kB).
class DrawnIconEngine final : public QIconEngine {
public:
    using Draw = std::function<QImage(int pixels)>;
    DrawnIconEngine(Draw draw, QList<QSize> sizes)
        : draw_(std::move(draw)), sizes_(std::move(sizes)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->drawImage(rect, draw_(std::min(rect.width(), rect.height())));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return QPixmap::fromImage(draw_(std::max(1, std::min(size.width(), size.height()))));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }
    QIconEngine* clone() const override { return new DrawnIconEngine(draw_, sizes_); }
    QString key() const override { return QStringLiteral("TrevlinDrawnIcon"); }

private:
    Draw draw_;
    QList<QSize> sizes_;
};

template <std::size_t N>
QIcon drawnIcon(DrawnIconEngine::Draw draw, const std::array<int, N>& sizes) {
    QList<QSize> list;
    for (int size : sizes)
        list.append(QSize(size, size));
    return QIcon(new DrawnIconEngine(std::move(draw), std::move(list)));
}

QIcon iconOf(const HopMotion::GlyphFrame& pose, bool warning) {
    return drawnIcon(
        [pose, warning](int pixels) {
            return GlyphDrawing::image(pose, pixels, GlyphColors::brand(), warning);
        },
        statusSizes);
}

} // namespace

QIcon statusIcon(const HopMotion::GlyphFrame& pose) {
    return iconOf(pose, false);
}

QIcon warningStatusIcon() {
    return iconOf(HopMotion::glyphIdle, true);
}

QIcon fadedStatusIcon(double opacity) {
    HopMotion::GlyphFrame pose = HopMotion::glyphIdle;
    pose.opacity = opacity;
    return iconOf(pose, false);
}

QIcon appIconSet() {
    return drawnIcon(&appIcon, appIconSizes);
}

QImage appIcon(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double s = pixels / 64.0;
    painter.scale(s, s);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
    painter.fillPath(tile, brandColor(BrandColor::light()));
    // The mark inside the tile, a little smaller and lower than in the status icon's box.
    painter.translate(8, 8);
    painter.scale(48.0 / 64.0, 48.0 / 64.0);
    const QColor deep = brandColor(BrandColor::deep());
    QColor pads = deep;
    GlyphDrawing::frame(painter, HopMotion::glyphIdle, GlyphColors{pads, deep, deep});
    return image;
}

} // namespace BrandImages

} // namespace trevlin::ui
