// ReportIssueWindow: "Report an Issue": the form in which the user describes a problem and may
// leave an address. It shows the model and hands the user's edits and commands back to it:
// Send (Ctrl+Return) while the report can be sent, Cancel or Escape to close — except while an
// input method is composing text in a field, where Escape belongs to the input method — and
// Close (Return) once the report was sent. The fields are editable only while editing.
#pragma once

// moc reads only the class declarations; the C++20 headers below are beyond its parser.
#ifndef Q_MOC_RUN
#include "ui/preferences/EditShortcutWindow.h"
#include "ui/report/ReportFormModel.h"
#endif

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trevlin::ui {

class Spinner;

class ReportIssueWindow : public EditShortcutWindow {
    Q_OBJECT
public:
    static constexpr int width = 480;
    static constexpr int minimumMessageHeight = 180;

    /// The model outlives the window. The window becomes the model's `close`.
    explicit ReportIssueWindow(ReportFormModel& model, QWidget* parent = nullptr);
    ~ReportIssueWindow() override;

    /// "Report an Issue…": prepares the model and brings the window to the front.
    void present();
    /// Shows the model's state.
    void refresh();

    /// "N characters left" or "N characters over the limit", N with the locale's digit grouping.
    static QString counterText(std::int64_t remaining, const QLocale& locale);

    QLabel* intro() const { return intro_; }
    QPlainTextEdit* messageEditor() const { return message_; }
    QLineEdit* emailField() const { return email_; }
    QLabel* emailProblem() const { return emailProblem_; }
    QLabel* note() const { return note_; }
    QLabel* counter() const { return counter_; }
    QWidget* sentRow() const { return sentRow_; }
    QLabel* sentLabel() const { return sentLabel_; }
    QWidget* noticeRow() const { return noticeRow_; }
    QLabel* noticeLabel() const { return notice_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* closeButton() const { return close_; }
    Spinner* spinner() const { return spinner_; }
    bool isComposing() const { return composing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ReportFormModel& model_;
    QLabel* intro_;
    QPlainTextEdit* message_;
    QLineEdit* email_;
    QLabel* emailProblem_;
    QLabel* note_;
    QLabel* counter_;
    QWidget* sentRow_;
    QLabel* sentLabel_;
    QWidget* noticeRow_;
    QLabel* notice_;
    QPushButton* cancel_;
    QPushButton* send_;
    QPushButton* close_;
    Spinner* spinner_;
    int focusRequestSeen_ = -1;
    bool composing_ = false;
    Subscription modelSubscription_;
};

} // namespace trevlin::ui
