// Symbols: the few small pictures Trevlin's windows show beside a text or on a tab, drawn here so
// they look the same with any icon theme (or none, as on a bare X server). Names follow the
// symbol names the windows are described with ("gearshape", "exclamationmark.triangle.fill"...).
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace trevlin::ui::Symbols {

/// The symbol drawn in `color` at `size` device-independent pixels; a null pixmap for a name
/// that has no drawing.
QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1);

/// An icon of the symbol for tabs and buttons, in the palette's text colour.
QIcon icon(const QString& name, const QColor& color);

/// Whether `name` has a drawing.
bool has(const QString& name);

} // namespace trevlin::ui::Symbols
