// trevlin-screenshots: pictures of Trevlin's panel and artwork, for review.
//
//   trevlin-screenshots --out DIR
//   trevlin-screenshots --icon-theme DIR     (the application icon at the hicolor theme's sizes)
//   trevlin-screenshots --screen FILE        (the whole screen of $DISPLAY, as it is)
//
// Renders with Qt's offscreen platform (no display needed): the panel's recent list, a search
// with highlighted matches, Fast Search, an empty result and titles in several scripts, in the
// light and dark themes and each text size; the status item's mark (idle, a hop's frames, the
// warning) on light and dark panels; and the application icon. Prints each file it writes.
#include "PanelStage.h"
#include "trevlin/HopMotion.h"
#include "ui/GlyphDrawing.h"
#include "ui/SceneColors.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace trevlin;

std::string themeName(Theme theme) {
    return theme == Theme::dark ? "dark" : "light";
}

std::string sizeName(TextSize size) {
    switch (size) {
    case TextSize::small:
        return "small";
    case TextSize::medium:
        return "medium";
    case TextSize::large:
        return "large";
    }
    return "medium";
}

class Writer {
public:
    explicit Writer(QString folder) : folder_(std::move(folder)) {}
    bool save(const QImage& image, const std::string& name) {
        const QString path = QDir(folder_).filePath(QString::fromStdString(name) + ".png");
        if (image.isNull() || !image.save(path, "PNG")) {
            std::cerr << "trevlin-screenshots: could not write " << path.toStdString() << "\n";
            failed_ = true;
            return false;
        }
        std::cout << path.toStdString() << "\n";
        return true;
    }
    bool failed() const { return failed_; }

private:
    QString folder_;
    bool failed_ = false;
};

/// The panel over a plain desktop-coloured backdrop, so its rounded corners and edges show.
QImage onBackdrop(const QImage& panel, Theme theme) {
    const int margin = 24;
    QImage image(panel.width() + 2 * margin, panel.height() + 2 * margin,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(theme == Theme::dark ? QColor(0x3A, 0x4A, 0x5C) : QColor(0x9F, 0xB8, 0xCF));
    QPainter painter(&image);
    painter.drawImage(margin, margin, panel);
    return image;
}

void panelShots(Writer& out) {
    for (Theme theme : {Theme::light, Theme::dark}) {
        const std::string t = themeName(theme);
        for (TextSize size : {TextSize::small, TextSize::medium, TextSize::large}) {
            screenshots::PanelStage stage(theme, size);
            stage.recent();
            out.save(onBackdrop(stage.picture(), theme), "panel-recent-" + t + "-" + sizeName(size));
        }
        {
            screenshots::PanelStage stage(theme, TextSize::medium);
            stage.search("ter");
            out.save(onBackdrop(stage.picture(), theme), "panel-search-" + t);
            stage.close();
            stage.fastSearch("te");
            out.save(onBackdrop(stage.picture(), theme), "panel-fastsearch-" + t);
            stage.close();
            stage.search("xyzzy");
            out.save(onBackdrop(stage.picture(), theme), "panel-empty-" + t);
        }
        {
            screenshots::PanelStage stage(theme, TextSize::medium, "scripts");
            stage.recent();
            out.save(onBackdrop(stage.picture(), theme), "panel-scripts-" + t);
        }
    }
}

/// The mark as a panel shows it: idle, frames of a hop, the warning; at the sizes panels use.
void glyphShots(Writer& out) {
    const std::vector<HopMotion::GlyphFrame> poses{
        HopMotion::glyphIdle,
        HopMotion::glyphFrame(60, HopMotion::GlyphDirection::right, false),
        HopMotion::glyphFrame(112, HopMotion::GlyphDirection::right, false),
        HopMotion::glyphFrame(170, HopMotion::GlyphDirection::right, false),
        HopMotion::glyphFrame(235, HopMotion::GlyphDirection::right, false),
        HopMotion::glyphFrame(112, HopMotion::GlyphDirection::left, false),
    };
    const std::vector<int> sizes{16, 22, 32, 64};
    for (Theme theme : {Theme::light, Theme::dark}) {
        const int cell = 80;
        QImage sheet(cell * static_cast<int>(poses.size() + 1),
                     cell * static_cast<int>(sizes.size()), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(theme == Theme::dark ? QColor(0x20, 0x22, 0x28) : QColor(0xEE, 0xEE, 0xF0));
        QPainter painter(&sheet);
        for (std::size_t row = 0; row < sizes.size(); ++row) {
            const int px = sizes[row];
            for (std::size_t col = 0; col <= poses.size(); ++col) {
                const bool warning = col == poses.size();
                const QImage glyph = ui::GlyphDrawing::image(
                    warning ? HopMotion::glyphIdle : poses[col], px, ui::GlyphColors::brand(),
                    warning);
                painter.drawImage(static_cast<int>(col) * cell + (cell - px) / 2,
                                  static_cast<int>(row) * cell + (cell - px) / 2, glyph);
            }
        }
        painter.end();
        out.save(sheet, "status-glyph-" + themeName(theme));
    }
    out.save(ui::BrandImages::appIcon(256), "app-icon");
}

/// The offscreen platform says of every raise that it cannot; nothing to report.
void quietOffscreenNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    if (message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR"))) return;
    if (type != QtDebugMsg) std::cerr << message.toStdString() << "\n";
}

} // namespace

/// The application icon as a hicolor icon theme: DIR/<n>x<n>/apps/trevlin.png.
void iconTheme(Writer&, const QString& folder) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/trevlin.png");
        if (ui::BrandImages::appIcon(size).save(path, "PNG")) std::cout << path.toStdString() << "\n";
    }
}

/// The whole screen of the display the program runs on ($DISPLAY), as it is now.
int screenShot(int argc, char** argv, const QString& file) {
    QApplication application(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::cerr << "trevlin-screenshots: no screen\n";
        return 1;
    }
    const QPixmap picture = screen->grabWindow(0);
    if (picture.isNull() || !picture.save(file, "PNG")) {
        std::cerr << "trevlin-screenshots: could not write " << file.toStdString() << "\n";
        return 1;
    }
    std::cout << file.toStdString() << "\n";
    return 0;
}

int main(int argc, char** argv) {
    QString folder;
    QString icons;
    QString screen;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            folder = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--icon-theme" && i + 1 < argc) {
            icons = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--screen" && i + 1 < argc) {
            screen = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::cerr << "usage: trevlin-screenshots --out DIR | --icon-theme DIR | --screen FILE\n";
            return 2;
        }
    }
    if (!screen.isEmpty()) return screenShot(argc, argv, screen);
    if (folder.isEmpty() && icons.isEmpty()) {
        std::cerr << "usage: trevlin-screenshots --out DIR | --icon-theme DIR | --screen FILE\n";
        return 2;
    }
    // Pictures need no display, and no session bus either.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    qInstallMessageHandler(quietOffscreenNotes);
    QApplication application(argc, argv);
    if (!icons.isEmpty()) {
        Writer out(icons);
        iconTheme(out, icons);
        if (folder.isEmpty()) return 0;
    }
    if (!QDir().mkpath(folder)) {
        std::cerr << "trevlin-screenshots: cannot create " << folder.toStdString() << "\n";
        return 1;
    }
    Writer out(folder);
    panelShots(out);
    glyphShots(out);
    return out.failed() ? 1 : 0;
}
