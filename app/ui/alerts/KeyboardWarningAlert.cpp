/*
 * Builds and runs the keyboard warning dialog from a tap status's texts. make fills a QMessageBox
 * with the short message and its explanation, and adds two buttons, tagging the settings button
 * with a dynamic property. choice reads that tag back from whichever button was clicked. run ties
 * the two together: it shows the box modally, waits, and returns the choice. A status whose texts
 * have no short message gets no dialog and counts as OK.
 */
#include "ui/alerts/KeyboardWarningAlert.h"

#include "trevlin/TapStatusTexts.h"
#include "ui/about/AppIconArt.h"
#include "ui/alerts/Symbols.h"

#include <QGridLayout>
#include <QPainter>
#include <QPushButton>

namespace trevlin::ui {

namespace {

// This dynamic property marks the settings button, so choice can recognise it after exec without
// keeping a pointer to the button.
constexpr const char* openProperty = "trevlinOpensSettings";

// The app icon with the warning symbol on its corner, as a warning alert shows it.
QPixmap warningIcon(qreal ratio) {
    // The warning symbol covers the icon's lower-right 30 by 30 logical pixels, from 34 to 64 on
    // each axis, in an amber colour.
    QPixmap icon = AppIconArt::pixmap(64, ratio);
    QPainter p(&icon);
    p.drawPixmap(
        QRectF(34, 34, 30, 30),
        Symbols::pixmap("exclamationmark.triangle.fill", 30, QColor(0xE0, 0x9B, 0x1A), ratio),
        QRectF());
    return icon;
}

QString text(std::optional<std::string_view> value) {
    // An absent text becomes an empty QString, so a status with no explanation leaves the
    // informative text blank.
    return value ? QString::fromUtf8(value->data(), qsizetype(value->size())) : QString();
}

} // namespace

std::unique_ptr<QMessageBox> KeyboardWarningAlert::make(const TapStatus& status, QWidget* parent) {
    const TapStatusTexts texts = tapStatusTexts(status);
    if (!texts.shortMessage) return nullptr;
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QStringLiteral("Trevlin"));
    box->setIconPixmap(warningIcon(box->devicePixelRatioF()));
    box->setTextFormat(Qt::PlainText);
    box->setText(text(texts.shortMessage));
    box->setInformativeText(text(texts.explanation));
    QPushButton* open =
        box->addButton(QStringLiteral("Open Accessibility Settings"), QMessageBox::ActionRole);
    open->setProperty(openProperty, true);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::ActionRole);
    box->setDefaultButton(ok);
    // Escape and the close button answer as OK, so only a click on the settings button opens the
    // settings.
    box->setEscapeButton(ok);
    // The explanation is long; a wider box keeps it to a few lines.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(440, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

KeyboardWarningChoice KeyboardWarningAlert::choice(const QMessageBox& alert) {
    const QAbstractButton* clicked = alert.clickedButton();
    // When nothing was clicked (clickedButton is null) or OK was clicked, the answer is OK.
    if (clicked && clicked->property(openProperty).toBool())
        return KeyboardWarningChoice::openAccessibilitySettings;
    return KeyboardWarningChoice::ok;
}

KeyboardWarningChoice KeyboardWarningAlert::run(const TapStatus& status) {
    const auto alert = make(status);
    if (!alert) return KeyboardWarningChoice::ok;
    alert->setWindowModality(Qt::ApplicationModal);
    alert->show();
    alert->raise();
    alert->activateWindow();
    alert->exec();
    return choice(*alert);
}

} // namespace trevlin::ui
