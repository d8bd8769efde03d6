// Trevlin's mark, a ball that hops between two pads, drawn with QPainter from a pose of the hop
// motion; and the images made from it: the status item's icon (idle, warning, a hop's frames)
// and the application icon.
#pragma once

#include "trevlin/HopMotion.h"

#include <QColor>
#include <QIcon>
#include <QImage>

class QPainter;

namespace trevlin::ui {

/// How the mark is coloured: the pads, the arc and the ball. The status item's colours are the
/// brand's periwinkle, which reads on both light and dark panels.
struct GlyphColors {
    QColor pads;
    QColor arc;
    QColor ball;

    static GlyphColors brand();
    /// All black: the template look, for a monochrome panel or a shape test.
    static GlyphColors black();
};

namespace GlyphDrawing {

/// Draws one pose into the painter's current 64 × 64 design box (scale the painter first).
void frame(QPainter& painter, const HopMotion::GlyphFrame& pose, const GlyphColors& colors);

/// A square image `pixels` wide of one pose; `warning` adds the warning badge.
QImage image(const HopMotion::GlyphFrame& pose, int pixels, const GlyphColors& colors,
             bool warning = false);

} // namespace GlyphDrawing

namespace BrandImages {

/// The status item's icon at the sizes panels ask for (16 to 64 pixels).
QIcon statusIcon(const HopMotion::GlyphFrame& pose = HopMotion::glyphIdle);
/// The idle icon with the warning badge: the keyboard shortcuts have a problem.
QIcon warningStatusIcon();
/// The idle icon faded to `opacity`.
QIcon fadedStatusIcon(double opacity);
/// The application icon: the mark on a rounded light tile, `pixels` square.
QImage appIcon(int pixels);
/// The application icon at the sizes windows and desktops ask for (16 to 256 pixels).
QIcon appIconSet();

} // namespace BrandImages

} // namespace trevlin::ui
