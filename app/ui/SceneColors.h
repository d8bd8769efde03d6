// The panel's colours as Qt colours: the system's text colours for the light and dark look, the
// brand palette, and the panel's background.
#pragma once

#include "platform/PanelWindow.h"
#include "trevlin/BrandColor.h"

#include <QColor>

namespace trevlin::ui {

/// A brand colour, fully opaque.
QColor brandColor(const BrandColor& color);

/// The colour a scene asks for in the given look, its opacity applied.
QColor sceneColor(const SceneColor& color, ColorScheme scheme);

/// The panel's background (the heads-up display material, drawn opaque).
QColor panelBackground(ColorScheme scheme);
/// The divider under the search field.
QColor dividerColor(ColorScheme scheme);

} // namespace trevlin::ui
