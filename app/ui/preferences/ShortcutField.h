// ShortcutField: a labelled row whose button records a shortcut. The button reads "Record
// Shortcut" when none is set, the shortcut when one is, and "Type shortcut…" while recording;
// clicking starts a recording through the keyboard's recording mode, and its result sets, clears
// or keeps the bound shortcut. Recording needs the keyboard grab, so the button is disabled
// while the keyboard is not healthy.
#pragma once

// moc reads only the class declarations; the C++20 headers below are beyond its parser.
#ifndef Q_MOC_RUN
#include "shell/AppState.h"
#include "trevlin/Shortcut.h"
#include "ui/preferences/ShortcutRecorder.h"
#endif

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace trevlin {
class KeyboardLayout;
}

namespace trevlin::ui {

class ShortcutField : public QWidget {
    Q_OBJECT
public:
    using Read = std::function<std::optional<Shortcut>()>;
    using Write = std::function<void(const std::optional<Shortcut>&)>;

    static constexpr const char* recordTitle = "Record Shortcut";
    static constexpr const char* recordingTitle = "Type shortcut\u2026";
    static constexpr const char* helpText =
        "Click, then press the new shortcut. Delete clears it, Escape cancels.";
    static constexpr int minimumButtonWidth = 130;

    /// `read` and `write` are the binding to the stored shortcut.
    ShortcutField(const QString& label, Read read, Write write, ShortcutRecorder& recorder,
                  AppState& state, KeyboardLayout& layout, QWidget* parent = nullptr);
    ~ShortcutField() override;

    bool isRecording() const { return isRecording_; }
    QPushButton* button() const { return button_; }
    QLabel* label() const { return label_; }
    /// Re-reads the bound shortcut and the keyboard's health.
    void refresh();

    /// What the button shows for a shortcut (or none) when not recording.
    static QString title(const std::optional<Shortcut>& shortcut, KeyboardLayout& layout);

private:
    void startRecording();

    Read read_;
    Write write_;
    ShortcutRecorder& recorder_;
    AppState& state_;
    KeyboardLayout& layout_;
    QLabel* label_;
    QPushButton* button_;
    bool isRecording_ = false;
    // Tells the completion of the latest recording from that of an earlier one.
    unsigned recordingId_ = 0;
    Subscription stateSubscription_;
};

} // namespace trevlin::ui
