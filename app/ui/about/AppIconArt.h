// AppIconArt: Trevlin's application icon (the ball over its two pads on a rounded tile in the
// brand colours), drawn at any size, for the About box, the preferences header and the alerts.
// A packaged icon file takes precedence when one is installed.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace trevlin::ui::AppIconArt {

/// The icon at `size` device-independent pixels.
QPixmap pixmap(int size, qreal devicePixelRatio = 1);

/// The icon in the sizes a window manager asks for.
QIcon icon();

} // namespace trevlin::ui::AppIconArt
