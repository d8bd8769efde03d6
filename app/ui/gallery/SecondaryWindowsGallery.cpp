#include "ui/gallery/SecondaryWindowsGallery.h"

#include "platform/sim/UsKeyboardLayout.h"
#include "shell/AppState.h"
#include "trevlin/MemoryDefaults.h"
#include "trevlin/SettingKeys.h"
#include "trevlin/UpdateFeed.h"
#include "ui/about/AboutBox.h"
#include "ui/alerts/KeyboardWarningAlert.h"
#include "ui/alerts/UpdateAlertDialog.h"
#include "ui/preferences/PreferencesWindow.h"
#include "ui/report/ReportFormModel.h"
#include "ui/report/ReportIssueWindow.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <functional>
#include <memory>

namespace trevlin::ui::SecondaryWindowsGallery {

namespace fs = std::filesystem;

namespace {

// A fixed palette, so the pictures do not depend on the desktop's own colours.
QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    p.setColor(QPalette::WindowText, QColor(0x1D, 0x1D, 0x1F));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    p.setColor(QPalette::Text, QColor(0x1D, 0x1D, 0x1F));
    p.setColor(QPalette::PlaceholderText, QColor(0x6E, 0x6E, 0x73));
    p.setColor(QPalette::Button, QColor(0xFA, 0xFA, 0xFA));
    p.setColor(QPalette::ButtonText, QColor(0x1D, 0x1D, 0x1F));
    p.setColor(QPalette::Highlight, QColor(0x32, 0x3C, 0x9C));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    p.setColor(QPalette::ToolTipText, Qt::black);
    // The two-argument setColor calls above fill every colour group, so these Disabled entries
    // must come after them to override only the dimmed text.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xA0, 0xA0, 0xA5));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0xA0, 0xA0, 0xA5));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xA0, 0xA0, 0xA5));
    return p;
}

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2A, 0x2A, 0x2D));
    p.setColor(QPalette::WindowText, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x20));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x36));
    p.setColor(QPalette::Text, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::PlaceholderText, QColor(0x98, 0x98, 0x9F));
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3E));
    p.setColor(QPalette::ButtonText, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::Highlight, QColor(0x9A, 0xA9, 0xF5));
    p.setColor(QPalette::HighlightedText, QColor(0x19, 0x1B, 0x2E));
    p.setColor(QPalette::ToolTipBase, QColor(0x3A, 0x3A, 0x3E));
    p.setColor(QPalette::ToolTipText, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6A, 0x6A, 0x70));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6A, 0x6A, 0x70));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6A, 0x6A, 0x70));
    return p;
}

// One look: theme and size become the file-name suffix, and pointSize becomes the application font
// size.
struct Look {
    const char* theme;
    QPalette palette;
    const char* size;
    double pointSize;
};

// The window as drawn off screen, under a plain title bar with its title. It stays shown, so
// states that a new showing would reset (a sent report) can be drawn; the caller hides it.
QImage withTitleBar(QWidget& window) {
    // The window is laid out and painted, but no native window appears on the screen.
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    if (!window.isVisible()) window.show();
    // A few rounds of event processing let pending show, layout and paint events run before the
    // grab.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const QPixmap content = window.grab();
    const int bar = 30;
    // A 30-pixel strip is added above the content; for example, a 400×300 window gives a 400×330
    // image.
    QImage image(content.width(), content.height() + bar, QImage::Format_ARGB32_Premultiplied);
    const QPalette palette = window.palette();
    // The strip takes the window colour made 12 percent darker, so it stands apart from the window
    // body in both themes.
    image.fill(palette.color(QPalette::Window).darker(112));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette.color(QPalette::WindowText));
    QFont font = window.font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, image.width(), bar), Qt::AlignCenter, window.windowTitle());
    // The close button, at the left as many desktops place it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x5A, 0x4E));
    // A 6-pixel-radius dot centred 16 pixels in and halfway down the 30-pixel bar.
    p.drawEllipse(QPointF(16, bar / 2.0), 6, 6);
    p.drawPixmap(0, bar, content);
    // The painter must finish before the image is returned by value.
    p.end();
    return image;
}

// Preferences needs a recorder; this one never starts and never calls its completion.
class GalleryRecorder final : public ShortcutRecorder {
public:
    void beginRecording(Completion) override {}
};

// Always reports launch at login as on and accepts any change, so the toggle draws checked with no
// problem text.
class GalleryLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return true; }
    Failure setEnabled(bool) override { return std::nullopt; }
};

// A fixed feed so the update-available alert shows the same version and build in every look.
UpdateFeed sampleFeed() {
    UpdateFeed feed;
    feed.version = "1.5";
    feed.build = 51;
    feed.url = "https://updates.trevlin.app/Trevlin-1.5.tar.gz";
    feed.sha256 = std::string(64, 'a');
    return feed;
}

} // namespace

std::vector<fs::path> render(const fs::path& folder) {
    // An empty prefix matches every name, because rfind("", 0) returns 0, so every picture is
    // drawn.
    return render(folder, std::string());
}

std::vector<fs::path> render(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> written;
    std::error_code error;
    // A failure is left in error instead of throwing; later saves then fail and are simply left
    // out of the returned list.
    fs::create_directories(folder, error);

    // Restored at the end: the gallery borrows the application's look.
    const QPalette savedPalette = QApplication::palette();
    const QFont savedFont = QApplication::font();
    const QString savedStyle = QApplication::style()->name();
    // Fusion is used so the pictures look the same whatever style the platform would choose.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const std::vector<Look> looks{
        {"light", lightPalette(), "small", 9},  {"light", lightPalette(), "medium", 10},
        {"light", lightPalette(), "large", 12}, {"dark", darkPalette(), "small", 9},
        {"dark", darkPalette(), "medium", 10},  {"dark", darkPalette(), "large", 12},
    };

    for (const Look& look : looks) {
        QApplication::setPalette(look.palette);
        // Starts from the saved font, so only the size changes and the family is kept.
        QFont font = savedFont;
        font.setPointSizeF(look.pointSize);
        QApplication::setFont(font);
        // For example, "-dark-large.png".
        const std::string suffix = std::string("-") + look.theme + "-" + look.size + ".png";

        auto save = [&](const std::string& name, const std::function<QImage()>& draw) {
            // A starts-with test: prefix "alert" keeps "alert-update-available" but skips "about".
            // draw() is never called for a skipped name, so that window is not even built.
            if (name.rfind(prefix, 0) != 0) return;
            const fs::path file = folder / (name + suffix);
            if (draw().save(QString::fromStdString(file.string()), "PNG")) written.push_back(file);
        };

        // Preferences, one picture per tab, with the keyboard warning showing on General.
        {
            AppState state;
            auto defaults = std::make_shared<MemoryDefaults>();
            GalleryRecorder recorder;
            GalleryLoginItem loginItem;
            sim::UsKeyboardLayout layout;
            PreferencesServices services{state, defaults, recorder, loginItem, layout, "1.4.2"};
            // A fixed clock, so any time-dependent text comes out the same in every picture.
            services.now = [] { return 0.0; };
            state.setLaunchHop(LaunchHop::done());
            // needsPermission makes the General tab show the keyboard warning.
            state.setStatus(TapStatus::needsPermission());
            PreferencesWindow window(services);
            const char* tabs[] = {"general", "recent", "search", "number"};
            for (int i = 0; i < 4; ++i) {
                // The loop index is cast to PreferencesTab, so the tabs array must follow that
                // enum's order.
                state.setPreferencesTab(static_cast<PreferencesTab>(i));
                save(std::string("preferences-") + tabs[i], [&] { return withTitleBar(window); });
            }
            state.setStatus(TapStatus::healthy());
            SettingKeys::showMenuBarIcon.write(*defaults, false);
            state.setPreferencesTab(PreferencesTab::general);
            // After the status and setting changes, the window is refreshed so the next grab shows
            // the healthy state with the menu-bar icon off.
            window.refresh();
            save("preferences-general-healthy", [&] { return withTitleBar(window); });
            // withTitleBar leaves the window shown; hiding it here ends the showing before the
            // window goes out of scope.
            window.hide();
        }

        // The report form in its states.
        {
            DraftReportModel::Finish pending;
            // The submit hook only stores the finish callback, so the form stays in its sending
            // state until pending is called by hand.
            DraftReportModel model([&](const IssueReportDraft&, DraftReportModel::Finish finish) {
                pending = std::move(finish);
            });
            ReportIssueWindow window(model);
            save("report-empty", [&] { return withTitleBar(window); });
            model.setMessage("The switcher skipped a window on the second desktop.\n"
                             "切换器在第二个桌面上跳过了一个窗口。ウィンドウが表示されません。");
            model.setEmail("someone@example");
            save("report-typed", [&] { return withTitleBar(window); });
            model.setEmail("someone@example.org");
            model.send();
            save("report-sending", [&] { return withTitleBar(window); });
            // Calling the stored finish with false and a message puts the form into its failed
            // state.
            pending({false, "Your report couldn't be sent. Check your connection and try again, "
                            "or email support@trevlin.app."});
            save("report-failed", [&] { return withTitleBar(window); });
            // A second send stores a fresh finish, which then reports success for the sent
            // picture.
            model.send();
            pending({true, std::nullopt});
            save("report-sent", [&] { return withTitleBar(window); });
            window.hide();
        }

        save("about", [&] {
            // Built inside the lambda, so the box exists only when its name passes the filter and
            // is destroyed right after the grab.
            AboutBox box(QStringLiteral("1.4.2"), QStringLiteral("42"));
            return withTitleBar(box);
        });
        save("alert-update-available", [&] {
            auto alert =
                UpdateAlertDialog::make(UpdatePrompt::available(sampleFeed(), true), "1.4.2");
            return withTitleBar(*alert);
        });
        save("alert-update-up-to-date", [&] {
            auto alert = UpdateAlertDialog::make(UpdatePrompt::upToDate(), "1.4.2");
            return withTitleBar(*alert);
        });
        save("alert-keyboard-permission", [&] {
            auto alert = KeyboardWarningAlert::make(TapStatus::needsPermission());
            return withTitleBar(*alert);
        });
        save("alert-keyboard-failed", [&] {
            auto alert = KeyboardWarningAlert::make(TapStatus::failed());
            return withTitleBar(*alert);
        });
    }

    // The style is put back first, because setting a style can reset the application palette,
    // which is restored after it.
    QApplication::setStyle(savedStyle);
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    return written;
}

} // namespace trevlin::ui::SecondaryWindowsGallery
