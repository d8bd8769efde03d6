// EditShortcutWindow: a top-level window whose text fields get the standard edit keys by one
// rule, whatever widget has focus: Ctrl with X, C, V, A, Z (cut, copy, paste, select all, undo)
// and Ctrl+Shift+Z (redo), never with Alt or Super held. Ctrl stands for the Command key of the
// edit rule, as everywhere inside Trevlin's own windows; Alt is its Option and Super its Control.
// The preferences window and the issue-report window are both of this kind.
#pragma once

#include <QWidget>

class QKeyEvent;

namespace trevlin::ui {

class EditShortcutWindow : public QWidget {
    Q_OBJECT
public:
    explicit EditShortcutWindow(QWidget* parent = nullptr);
    ~EditShortcutWindow() override;

    /// Sends the edit action of a key press to the focused widget of this window. True when the
    /// key is an edit key and the widget carried the action out.
    bool performKeyEquivalent(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The first showing centres the window on the screen it opens on; later showings keep
    /// wherever the user moved it.
    void showEvent(QShowEvent* event) override;

private:
    bool placed_ = false;
};

} // namespace trevlin::ui
