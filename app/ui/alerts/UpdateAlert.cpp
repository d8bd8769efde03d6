/*
 * Builds the update-check alert as a QMessageBox and turns the button the user pressed back into
 * an UpdateAlertChoice. Each button carries its choice as an int in a dynamic property, which
 * make() sets and choice() reads back. run() ties the two together: it builds, shows and blocks on
 * the box, then reads the choice before the box is destroyed.
 */
#include "ui/alerts/UpdateAlert.h"

#include "ui/about/AppIconArt.h"

#include <QAbstractButton>
#include <QPushButton>

namespace trevlin::ui {

namespace {

// Dynamic property name shared by addButton and choice(); both must use the same string or every
// click falls through to the fallback.
constexpr const char* choiceProperty = "trevlinChoice";

void addButton(QMessageBox& box, const char* title, QMessageBox::ButtonRole role,
               UpdateAlertChoice choice) {
    // The box takes ownership of the new button, so no delete is needed here.
    QPushButton* button = box.addButton(QString::fromUtf8(title), role);
    button->setProperty(choiceProperty, static_cast<int>(choice));
}

} // namespace

std::unique_ptr<QMessageBox> UpdateAlert::make(const UpdatePrompt& prompt,
                                               std::string_view currentVersion, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QStringLiteral("Trevlin"));
    box->setIconPixmap(AppIconArt::pixmap(64, box->devicePixelRatioF()));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(prompt.message(currentVersion)));
    // Only a newer build gets Download, Later and the optional Skip; every other kind of prompt
    // gets a lone OK.
    if (prompt.kind == UpdatePrompt::Kind::available) {
        addButton(*box, "Download", QMessageBox::AcceptRole, UpdateAlertChoice::download);
        addButton(*box, "Later", QMessageBox::RejectRole, UpdateAlertChoice::later);
        if (prompt.offerSkip)
            addButton(*box, "Skip This Version", QMessageBox::DestructiveRole,
                      UpdateAlertChoice::skip);
        // The default button (the one Enter presses) is the first entry of the box's button list.
        box->setDefaultButton(qobject_cast<QPushButton*>(box->buttons().first()));
    } else {
        addButton(*box, "OK", QMessageBox::AcceptRole, UpdateAlertChoice::ok);
    }
    return box;
}

UpdateAlertChoice UpdateAlert::choice(const QMessageBox& alert) {
    // Null when the box was closed without any of its buttons being clicked.
    const QAbstractButton* clicked = alert.clickedButton();
    if (clicked) {
        const QVariant value = clicked->property(choiceProperty);
        // The stored int is cast straight back to the enum, so it round-trips only while addButton
        // stores static_cast<int> of the same enum.
        if (value.isValid()) return static_cast<UpdateAlertChoice>(value.toInt());
    }
    // Closed with Escape or the title bar: Later for a newer build, OK for the rest.
    for (const QAbstractButton* button : alert.buttons())
        if (button->property(choiceProperty).toInt() == static_cast<int>(UpdateAlertChoice::ok))
            return UpdateAlertChoice::ok;
    return UpdateAlertChoice::later;
}

UpdateAlertChoice UpdateAlert::run(const UpdatePrompt& prompt, std::string_view currentVersion) {
    // The box is made without a parent, so ApplicationModal is what blocks the app's other windows
    // while it is up.
    const auto alert = make(prompt, currentVersion);
    alert->setWindowModality(Qt::ApplicationModal);
    alert->show();
    alert->raise();
    alert->activateWindow();
    // exec() blocks until the box closes; choice() then reads clickedButton from the still-live
    // box, which the unique_ptr deletes on return.
    alert->exec();
    return choice(*alert);
}

} // namespace trevlin::ui
