// Text colours follow the usual label hierarchy: primary text nearly opaque, secondary about
// half, tertiary a quarter, black on the light look and white on the dark one.
#include "ui/SceneColors.h"

namespace trevlin::ui {

QColor brandColor(const BrandColor& color) {
    // The brand components are fractions from 0 to 1; the result is always opaque.
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), 1.0f);
}

// The base colour is chosen by kind, then its alpha is multiplied by the colour's opacity. The
// text kinds depend on the scheme; the brand kinds do not.
QColor sceneColor(const SceneColor& color, ColorScheme scheme) {
    const bool dark = scheme == ColorScheme::dark;
    QColor c;
    switch (color.kind) {
    case SceneColor::Kind::primary:
        c = dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);
        break;
    case SceneColor::Kind::secondary:
        c = dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
        break;
    case SceneColor::Kind::tertiary:
        c = dark ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 66);
        break;
    case SceneColor::Kind::light:
        c = brandColor(BrandColor::light());
        break;
    case SceneColor::Kind::deep:
        c = brandColor(BrandColor::deep());
        break;
    case SceneColor::Kind::deepOnDark:
        c = brandColor(BrandColor::deepOnDark());
        break;
    case SceneColor::Kind::ink:
        c = brandColor(BrandColor::ink());
        break;
    }
    // Example: primary on dark has alpha 217 (about 0.85); with opacity 0.5 the alpha becomes
    // about 108 of 255.
    c.setAlphaF(c.alphaF() * static_cast<float>(color.opacity));
    return c;
}

QColor panelBackground(ColorScheme scheme) {
    // Both backgrounds are opaque, a dark grey-blue or a near-white.
    return scheme == ColorScheme::dark ? QColor(38, 38, 44) : QColor(244, 244, 247);
}

QColor dividerColor(ColorScheme scheme) {
    // Dividers are translucent: white at 38/255 on dark and black at 31/255 on light, so they
    // blend with whatever is under them.
    return scheme == ColorScheme::dark ? QColor(255, 255, 255, 38) : QColor(0, 0, 0, 31);
}

} // namespace trevlin::ui
