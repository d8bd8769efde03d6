// Edit keys are caught before the focused widget sees them, so a field without a handler of its
// own gets them too, and combinations the rule excludes (Ctrl+Alt+C) are left alone.
#include "ui/preferences/EditShortcutWindow.h"

#include "trevlin/EditShortcut.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

namespace trevlin::ui {

namespace {

// Gives the slot name that invokeMethod calls on the focused widget; Qt's text editing widgets
// have slots with these names.
const char* slotName(EditShortcut action) {
    switch (action) {
    case EditShortcut::cut:
        return "cut";
    case EditShortcut::copy:
        return "copy";
    case EditShortcut::paste:
        return "paste";
    case EditShortcut::selectAll:
        return "selectAll";
    case EditShortcut::undo:
        return "undo";
    case EditShortcut::redo:
        return "redo";
    }
    // Reached only for a value outside the listed actions.
    return "copy";
}

} // namespace

// Qt::Window makes this a top-level window even with a parent. The application-wide filter then
// sees key presses before they reach the focused widget.
EditShortcutWindow::EditShortcutWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    qApp->installEventFilter(this);
}

EditShortcutWindow::~EditShortcutWindow() {
    // Without this, the application would keep calling the filter of a destroyed object.
    qApp->removeEventFilter(this);
}

bool EditShortcutWindow::performKeyEquivalent(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress) return false;
    const int key = event.key();
    // Qt's letter key codes run contiguously from Key_A to Key_Z, so Key_V becomes 'v'.
    if (key < Qt::Key_A || key > Qt::Key_Z) return false;
    const char letter = static_cast<char>('a' + (key - Qt::Key_A));
    const Qt::KeyboardModifiers mods = event.modifiers();
    const auto action =
        editShortcut(std::string_view(&letter, 1), mods.testFlag(Qt::ControlModifier),
                     mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::AltModifier),
                     mods.testFlag(Qt::MetaModifier));
    if (!action) return false;
    QWidget* focused = QApplication::focusWidget();
    // If application focus lies in another window, the window's own last focus widget is used
    // instead.
    if (!focused || focused->window() != this) focused = focusWidget();
    if (!focused) return false;
    // Returns false when the widget has no slot of that name, so the key press then goes on to the
    // widget unchanged.
    return QMetaObject::invokeMethod(focused, slotName(*action), Qt::DirectConnection);
}

bool EditShortcutWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed on the whole application, so only widgets inside this window are
    // handled here.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        if (performKeyEquivalent(*static_cast<QKeyEvent*>(event))) return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace trevlin::ui

namespace trevlin::ui {

void EditShortcutWindow::showEvent(QShowEvent* event) {
    if (!placed_) {
        // Set before moving, so later showings skip the centring.
        placed_ = true;
        if (QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

} // namespace trevlin::ui
