// KeyboardWarningAlert: the keyboard warning as a dialog of its own, for the moments the program
// wants it in front of the user rather than only in the menu and the General pane: when the
// permission is missing on a launch by the user or a re-open (where the system would show its own
// permission prompt), and when the keyboard cannot be reached. It says the status's short message
// with its explanation and offers "Open Accessibility Settings" beside "OK". A healthy keyboard
// has nothing to say, so there is no alert for it.
#pragma once

#include "trevlin/TapStatus.h"

#include <QMessageBox>
#include <memory>

namespace trevlin::ui {

enum class KeyboardWarningChoice { openAccessibilitySettings, ok };

class KeyboardWarningAlert {
public:
    /// The alert for a status that is not healthy; null for a healthy one.
    static std::unique_ptr<QMessageBox> make(const TapStatus& status, QWidget* parent = nullptr);
    static KeyboardWarningChoice choice(const QMessageBox& alert);
    /// Shows it modally, brought to the front; OK for a healthy status (nothing shown).
    static KeyboardWarningChoice run(const TapStatus& status);
};

} // namespace trevlin::ui
