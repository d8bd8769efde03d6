// UpdateAlertDialog: the alert an update check ends with. A newer build offers "Download", "Later"
// and, for a background check, "Skip This Version"; every other outcome has the single button "OK".
// The caller acts on the choice: Download opens the feed's link in the browser, Skip This Version
// stores the skipped build, Later and OK do nothing.
#pragma once

#include "trevlin/UpdateCheck.h"

#include <QMessageBox>
#include <memory>
#include <string_view>

namespace trevlin::ui {

enum class UpdateAlertDialogChoice { download, later, skip, ok };

class UpdateAlertDialog {
public:
    /// The alert for `prompt`, not yet shown; `currentVersion` is the running display version.
    static std::unique_ptr<QMessageBox>
    make(const UpdatePrompt& prompt, std::string_view currentVersion, QWidget* parent = nullptr);
    /// The choice a finished alert stands for (Later when it was closed without a button).
    static UpdateAlertDialogChoice choice(const QMessageBox& alert);
    /// Shows the alert modally, brought to the front, and returns the choice.
    static UpdateAlertDialogChoice run(const UpdatePrompt& prompt, std::string_view currentVersion);
};

} // namespace trevlin::ui
