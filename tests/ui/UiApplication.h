// The one QApplication of the UI tests, on Qt's offscreen platform (no X server) and with no
// session bus, so that nothing outlives the test program.
#pragma once

#include <QApplication>
#include <QImage>

#include <cstdlib>

namespace trevlin::ui::testing {

/// Set in the environment of a test child that runs on a real X server (see PanelOnX11Test).
inline constexpr const char* realXVariable = "TREVLIN_UI_TEST_ON_X";

/// The offscreen platform notes that it cannot raise windows or shape them; that is expected.
inline void quietOffscreenNotes(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    qt_message_output(QtWarningMsg, context, message);
}

inline QApplication& uiApplication() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // A child run of a real-X test brings its own display; everything else is offscreen.
        if (!std::getenv(realXVariable)) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        else ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        qInstallMessageHandler(quietOffscreenNotes);
        return new QApplication(argc, argv);
    }();
    return *app;
}

/// Whether two colours are within `tolerance` in each channel (antialiasing, rounding).
inline bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

/// Pixels inside `area` of `image` close to `color`.
inline int countNear(const QImage& image, QRect area, QColor color, int tolerance = 24) {
    area = area.intersected(image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance)) ++count;
    return count;
}

/// Pixels inside `area` that differ from `background` by more than a faint antialiasing fringe.
inline int countInk(const QImage& image, QRect area, QColor background) {
    area = area.intersected(image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!near(image.pixelColor(x, y), background, 40)) ++count;
    return count;
}

} // namespace trevlin::ui::testing
