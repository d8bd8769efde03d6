/*
 * Builds the update-check alert as a QMessageBox and maps the button the user pressed back to an
 * UpdateAlertDialogChoice. make() stores each button's choice as an int in a dynamic property, and
 * choice() reads that property from clickedButton(). It falls back to a button scan when nothing
 * was clicked. run() shows the box application-modal, blocks in exec(), and reads the choice
 * before the unique_ptr frees the box.
 */
#include "ui/alerts/UpdateAlertDialog.h"

#include "ui/about/AppIconArt.h"

#include <QAbstractButton>
#include <QPushButton>

namespace trevlin::ui {

namespace {

// Property key written by addButton and read by choice(); both sides must use this one string.
constexpr const char* choiceProperty = "trevlinChoice";

QPushButton* addButton(QMessageBox& box, const char* title, QMessageBox::ButtonRole role,
                       UpdateAlertDialogChoice choice) {
    // The message box owns the button it creates; the pointer is returned so make() can mark
    // default and escape buttons.
    QPushButton* button = box.addButton(QString::fromUtf8(title), role);
    button->setProperty(choiceProperty, static_cast<int>(choice));
    // Returning the button lets the caller wire it up without searching buttons() afterwards.
    return button;
}

} // namespace

// All buttons share one role, so they stay in the order they are added whatever the desktop's
// usual button order: Download, Later, Skip This Version.
std::unique_ptr<QMessageBox> UpdateAlertDialog::make(const UpdatePrompt& prompt,
                                                     std::string_view currentVersion,
                                                     QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QStringLiteral("Trevlin"));
    box->setIconPixmap(AppIconArt::pixmap(64, box->devicePixelRatioF()));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(prompt.message(currentVersion)));
    if (prompt.kind == UpdatePrompt::Kind::available) {
        QPushButton* download =
            addButton(*box, "Download", QMessageBox::ActionRole, UpdateAlertDialogChoice::download);
        QPushButton* later =
            addButton(*box, "Later", QMessageBox::ActionRole, UpdateAlertDialogChoice::later);
        if (prompt.offerSkip)
            addButton(*box, "Skip This Version", QMessageBox::ActionRole,
                      UpdateAlertDialogChoice::skip);
        // Enter presses Download; Escape presses Later, so an Escape close comes back through
        // clickedButton() as later rather than through the fallback.
        box->setDefaultButton(download);
        box->setEscapeButton(later);
    } else {
        QPushButton* ok =
            addButton(*box, "OK", QMessageBox::AcceptRole, UpdateAlertDialogChoice::ok);
        // The lone OK is both default and escape, so Enter and Escape both give ok.
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    }
    return box;
}

UpdateAlertDialogChoice UpdateAlertDialog::choice(const QMessageBox& alert) {
    const QAbstractButton* clicked = alert.clickedButton();
    if (clicked) {
        const QVariant value = clicked->property(choiceProperty);
        // An int cast back to the enum; with the declared order, download=0, later=1, skip=2 and
        // ok=3.
        if (value.isValid()) return static_cast<UpdateAlertDialogChoice>(value.toInt());
    }
    // Closed with Escape or the title bar: Later for a newer build, OK for the rest.
    for (const QAbstractButton* button : alert.buttons())
        if (button->property(choiceProperty).toInt() ==
            static_cast<int>(UpdateAlertDialogChoice::ok))
            return UpdateAlertDialogChoice::ok;
    // Example: an up-to-date alert closed from the title bar has no clicked button, but its OK
    // button carries 3, so the loop returns ok. An alert for a newer build has no button with 3
    // and ends here as later.
    return UpdateAlertDialogChoice::later;
}

UpdateAlertDialogChoice UpdateAlertDialog::run(const UpdatePrompt& prompt,
                                               std::string_view currentVersion) {
    // No parent is given, so ApplicationModal is what keeps the rest of the app blocked while it
    // is open.
    const auto alert = make(prompt, currentVersion);
    alert->setWindowModality(Qt::ApplicationModal);
    alert->show();
    alert->raise();
    alert->activateWindow();
    // exec() returns once the box closes; the box stays alive until run returns, so
    // clickedButton() is still valid in choice().
    alert->exec();
    return choice(*alert);
}

} // namespace trevlin::ui
