/*
 * Builds a labelled row with a button that starts a recording through the recorder and shows the
 * bound shortcut, the record prompt or the recording prompt. Clicking calls startRecording, which
 * marks the field as recording and hands the recorder a completion callback. That callback writes
 * the result back through `write_` and refreshes. `refresh` re-reads the shortcut through `read_`
 * and enables the button from the app state; it runs on construction, on each status change and
 * after each recording.
 */
#include "ui/preferences/ShortcutField.h"

#include "ui/preferences/ShortcutDisplay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace trevlin::ui {

ShortcutField::ShortcutField(const QString& label, Read read, Write write,
                             ShortcutRecorder& recorder, AppState& state, KeyboardLayout& layout,
                             QWidget* parent)
    : QWidget(parent), read_(std::move(read)), write_(std::move(write)), recorder_(recorder),
      state_(state), layout_(layout) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(label, this);
    label_->setTextFormat(Qt::PlainText);
    button_ = new QPushButton(this);
    button_->setMinimumWidth(minimumButtonWidth);
    button_->setToolTip(QString::fromUtf8(helpText));
    button_->setAutoDefault(false);
    label_->setBuddy(button_);
    row->addWidget(label_);
    row->addStretch(1);
    row->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this] { startRecording(); });
    // Only status changes matter here, because they are what decide whether the button is enabled.
    stateSubscription_ = state_.changed.connect([this](AppState::Field field) {
        if (field == AppState::Field::status) refresh();
    });
    refresh();
}

ShortcutField::~ShortcutField() = default;

QString ShortcutField::title(const std::optional<Shortcut>& shortcut, KeyboardLayout& layout) {
    if (!shortcut) return QString::fromUtf8(recordTitle);
    return QString::fromStdString(shortcutDisplayText(*shortcut, layout));
}

void ShortcutField::refresh() {
    // While recording, the prompt replaces the title, so the stored shortcut is not read then.
    button_->setText(isRecording_ ? QString::fromUtf8(recordingTitle) : title(read_(), layout_));
    button_->setEnabled(state_.isActive());
}

void ShortcutField::startRecording() {
    // Starting B while A runs: the id becomes 2 first, then the recorder cancels A. A's completion
    // carries id 1, sees 2 and leaves `isRecording_` true for B.
    const unsigned id = ++recordingId_;
    // The completion may run after the field is deleted; the QPointer then reads null and the
    // callback returns at once.
    QPointer<ShortcutField> self(this);
    isRecording_ = true;
    refresh();
    // A recording still running (this field's or another's) ends with cancel first.
    recorder_.beginRecording([self, id](const RecordResult& result) {
        if (!self) return;
        // A cancel still refreshes, which brings back the shortcut's title in place of the prompt.
        if (self->recordingId_ == id) self->isRecording_ = false;
        switch (result.kind()) {
        case RecordResult::Kind::set:
            self->write_(result.shortcut());
            break;
        case RecordResult::Kind::clear:
            self->write_(std::nullopt);
            break;
        case RecordResult::Kind::cancel:
            break;
        }
        // `self` is tested again after `write_`, since the QPointer turns null if the field was
        // deleted while writing.
        if (self) self->refresh();
    });
}

} // namespace trevlin::ui
