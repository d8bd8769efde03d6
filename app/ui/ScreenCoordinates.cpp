/*
 * Reads the primary display's Qt geometry, whose bottom edge the conversions treat as the
 * application's y = 0.
 */
#include "ui/ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

namespace trevlin::ui {

ScreenCoordinates ScreenCoordinates::current() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return ScreenCoordinates{screen ? screen->geometry() : QRect()};
}

} // namespace trevlin::ui
