// QtUpdateAlertPresenter: the update checker's alert as a real dialog: the app icon, the checker's
// sentence and its buttons in the checker's order, the first the default; Escape and the close
// button answer with "Later" (or "OK" when that is the only button).
#pragma once

#include "updates/UpdateAlert.h"

#include <QMessageBox>
#include <memory>

namespace trevlin::ui {

class QtUpdateAlertPresenter final : public UpdateAlertPresenter {
public:
    void present(const UpdateAlert& alert, Answer answer) override;

    /// The dialog for `alert`, not yet shown.
    static std::unique_ptr<QMessageBox> make(const UpdateAlert& alert, QWidget* parent = nullptr);
    /// The index in `alert.buttons` that a finished dialog answers with.
    static std::size_t answerOf(const QMessageBox& box, const UpdateAlert& alert);
};

} // namespace trevlin::ui
