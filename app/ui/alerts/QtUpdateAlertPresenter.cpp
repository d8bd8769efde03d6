/*
 * Turns an UpdateAlert into a modal QMessageBox and maps the clicked button back to its index in
 * alert.buttons. Each button carries its own index in a dynamic property, and answerOf reads that
 * property from the clicked button. When no button was clicked, the dismissal index stands in as
 * the answer. present shows the box, waits for it to close, and passes the index to the answer
 * callback when one is given.
 */
#include "ui/alerts/QtUpdateAlertPresenter.h"

#include "ui/about/AppIconArt.h"

#include <QAbstractButton>
#include <QPushButton>

namespace trevlin::ui {

namespace {

constexpr const char* indexProperty = "trevlinButtonIndex";

// The button a dismissal stands for: "Later" when offered, else the last one ("OK").
std::size_t dismissalIndex(const UpdateAlert& alert) {
    for (std::size_t i = 0; i < alert.buttons.size(); ++i)
        if (alert.buttons[i] == UpdateAlert::later) return i;
    // Three buttons with none equal to UpdateAlert::later give 2. An empty list gives 0.
    return alert.buttons.empty() ? 0 : alert.buttons.size() - 1;
}

} // namespace

std::unique_ptr<QMessageBox> QtUpdateAlertPresenter::make(const UpdateAlert& alert,
                                                         QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QStringLiteral("Trevlin"));
    box->setIconPixmap(AppIconArt::pixmap(64, box->devicePixelRatioF()));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(alert.message));
    // One role for all, so the buttons keep the checker's order on every desktop.
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        QPushButton* button =
            box->addButton(QString::fromStdString(alert.buttons[i]), QMessageBox::ActionRole);
        button->setProperty(indexProperty, static_cast<qulonglong>(i));
        if (i == 0) box->setDefaultButton(button);
        // The dismissal index is worked out again for each button, and the button whose index
        // matches becomes the Escape button.
        if (i == dismissalIndex(alert)) box->setEscapeButton(button);
    }
    return box;
}

std::size_t QtUpdateAlertPresenter::answerOf(const QMessageBox& box, const UpdateAlert& alert) {
    if (const QAbstractButton* clicked = box.clickedButton()) {
        const QVariant index = clicked->property(indexProperty);
        // A clicked button without the property falls through to the dismissal index.
        if (index.isValid()) return static_cast<std::size_t>(index.toULongLong());
    }
    return dismissalIndex(alert);
}

void QtUpdateAlertPresenter::present(const UpdateAlert& alert, Answer answer) {
    const auto box = make(alert);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    box->raise();
    box->activateWindow();
    box->exec();
    if (answer) answer(answerOf(*box, alert));
}

} // namespace trevlin::ui
