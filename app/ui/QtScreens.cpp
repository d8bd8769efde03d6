/*
 * Describes Qt's displays and the cursor in the program's coordinates. Each QScreen is converted
 * through ScreenCoordinates::current() into a Screen holding its name, full geometry and available
 * geometry. The pointer goes through the same conversion.
 */
#include "ui/QtScreens.h"

#include "ui/ScreenCoordinates.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace trevlin::ui {

namespace {

Screen describe(QScreen* screen, const ScreenCoordinates& coordinates) {
    return Screen{screen->name().toStdString(), coordinates.fromQt(QRectF(screen->geometry())),
                  coordinates.fromQt(QRectF(screen->availableGeometry()))};
}

} // namespace

std::vector<Screen> QtScreens::screens() {
    std::vector<Screen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen, no screens are reported. The coordinates are fetched once, so
    // every screen in the list shares one conversion.
    if (!primary) return result;
    const ScreenCoordinates coordinates = ScreenCoordinates::current();
    result.push_back(describe(primary, coordinates));
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary) result.push_back(describe(screen, coordinates));
    return result;
}

std::optional<Screen> QtScreens::mainScreen() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    // nullopt when the cursor is over no screen, for example in a gap between displays of
    // different sizes.
    if (!screen) return std::nullopt;
    return describe(screen, ScreenCoordinates::current());
}

Point QtPointer::location() {
    return ScreenCoordinates::current().fromQt(QPointF(QCursor::pos()));
}

} // namespace trevlin::ui
