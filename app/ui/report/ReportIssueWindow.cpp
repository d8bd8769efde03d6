/*
 * Lays out the report form and keeps it in step with a `ReportFormModel`. Edits and clicks go to
 * the model. The model's `changed` signal drives `refresh`, which writes the model's state back
 * into the widgets. The model's `close` is bound to this window, and both are reset on
 * destruction. `present` and `showEvent` call `prepareToShow` once for each showing. `eventFilter`
 * handles Escape and Return for every widget in the window.
 */
#include "ui/report/ReportIssueWindow.h"

#include "trevlin/IssueReport.h"
#include "ui/about/AppIconArt.h"
#include "ui/alerts/Symbols.h"
#include "ui/report/Spinner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace trevlin::ui {

namespace {

QString qs(std::string_view text) {
    // The size is passed explicitly because a string view need not end in a null character.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QLabel* wrapping(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text, so text taken from the model or the report is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A symbol beside a text, as the sent and notice lines show.
QWidget* symbolRow(const char* symbol, const QColor& color, QLabel*& label, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(row);
    // The pixmap is drawn at the widget's device pixel ratio, so it stays sharp on high-density
    // screens.
    icon->setPixmap(Symbols::pixmap(symbol, 16, color, row->devicePixelRatioF()));
    // Aligned to the top, so the symbol stays beside the first line when the text wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    label = wrapping(QString(), row);
    layout->addWidget(label, 1);
    return row;
}

bool isReturn(int key) {
    // Both the main Return key and the keypad Enter key count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

QString ReportIssueWindow::counterText(std::int64_t remaining, const QLocale& locale) {
    // The sign only chooses the wording. For example, -1234 shows as "1,234 characters over the
    // limit" in an English locale.
    const qlonglong amount = remaining < 0 ? -qlonglong(remaining) : qlonglong(remaining);
    return locale.toString(amount) + (remaining < 0 ? QStringLiteral(" characters over the limit")
                                                    : QStringLiteral(" characters left"));
}

ReportIssueWindow::ReportIssueWindow(ReportFormModel& model, QWidget* parent)
    : EditShortcutWindow(parent), model_(model) {
    setWindowTitle(QStringLiteral("Report an Issue"));
    setWindowIcon(AppIconArt::icon());
    // With CustomizeWindowHint, only the title and close button asked for here appear, so there
    // are no minimize or maximize buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    // The width is fixed; the height comes from `adjustSize` at the end of the constructor.
    setFixedWidth(width);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(10);
    intro_ = wrapping(QStringLiteral("Tell us what went wrong. Your report goes to ") +
                          qs(IssueReport::supportEmail) + QStringLiteral("."),
                      this);
    layout->addWidget(intro_);

    message_ = new QPlainTextEdit(this);
    message_->setObjectName("message");
    message_->setPlaceholderText(QStringLiteral("What happened? What did you expect?"));
    message_->setMinimumHeight(minimumMessageHeight);
    // Tab moves focus on to the email field instead of typing a tab into the message.
    message_->setTabChangesFocus(true);
    layout->addWidget(message_, 1);

    email_ = new QLineEdit(this);
    email_->setObjectName("email");
    email_->setPlaceholderText(QStringLiteral("Your email (optional, for a reply)"));
    layout->addWidget(email_);
    emailProblem_ = wrapping(QString(), this);
    emailProblem_->setObjectName("emailProblem");
    {
        QPalette warn = emailProblem_->palette();
        warn.setColor(QPalette::WindowText, QColor(0xD0, 0x3A, 0x2F));
        emailProblem_->setPalette(warn);
    }
    layout->addWidget(emailProblem_);

    note_ = wrapping(QStringLiteral("Your Trevlin version and macOS version are included. Nothing "
                                    "else is sent: no logs, no window titles."),
                     this);
    // The placeholder role dims the note so it reads as secondary text.
    note_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(note_);
    counter_ = new QLabel(this);
    counter_->setObjectName("counter");
    counter_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(counter_);

    sentRow_ = symbolRow("checkmark.circle.fill", QColor(0x2E, 0xA0, 0x43), sentLabel_, this);
    sentLabel_->setText(QStringLiteral("Thanks — your report was sent."));
    layout->addWidget(sentRow_);
    noticeRow_ =
        symbolRow("exclamationmark.triangle.fill", QColor(0xE0, 0x9B, 0x1A), notice_, this);
    notice_->setObjectName("notice");
    layout->addWidget(noticeRow_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    spinner_ = new Spinner(14, this);
    buttons->addWidget(spinner_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName("cancel");
    send_ = new QPushButton(QStringLiteral("Send"), this);
    send_->setObjectName("send");
    send_->setToolTip(QStringLiteral("Send (Ctrl+Return)"));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName("close");
    // No button is auto-default, so focus moving onto a button never makes Return press it; Return
    // is handled in `eventFilter`.
    close_->setDefault(true);
    for (QPushButton* b : {cancel_, send_, close_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // When `refresh` writes text into a field, this fires again with the model's own value, and
    // the model's equality check stops the loop.
    connect(message_, &QPlainTextEdit::textChanged, this,
            [this] { model_.setMessage(message_->toPlainText().toStdString()); });
    connect(email_, &QLineEdit::textChanged, this,
            [this](const QString& text) { model_.setEmail(text.toStdString()); });
    // Cancel closes the window directly, while Close asks the model, whose `close` is bound to
    // this window just below.
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
    connect(send_, &QPushButton::clicked, this, [this] { model_.send(); });
    connect(close_, &QPushButton::clicked, this, [this] { model_.close(); });

    QPointer<ReportIssueWindow> self(this);
    // A QPointer, so a `close` request that arrives after the window is deleted does nothing.
    model_.close = [self] {
        if (self) self->close();
    };
    modelSubscription_ = model_.changed.connect([this] { refresh(); });
    refresh();
    // Sized after the first `refresh`, so rows hidden by it take no room.
    adjustSize();
}

ReportIssueWindow::~ReportIssueWindow() {
    // The model outlives the window, so it must not keep a callback into the window.
    model_.close = [] {};
}

void ReportIssueWindow::present() {
    // A window already on screen gets no show event; it is prepared here instead.
    if (isVisible()) model_.prepareToShow();
    // For a hidden window, `show` sends a show event and `showEvent` prepares the model, so each
    // presentation prepares it exactly once.
    show();
    raise();
    activateWindow();
}

void ReportIssueWindow::showEvent(QShowEvent* event) {
    EditShortcutWindow::showEvent(event);
    // Each showing also bumps the focus request, which `refresh` turns into focus on the message.
    model_.prepareToShow();
}

void ReportIssueWindow::refresh() {
    using Phase = ReportFormModel::Phase;
    const Phase phase = model_.phase();
    const bool editing = phase == Phase::editing;

    // Only write what differs, so the cursor and undo history of a field being typed in stay.
    const QString message = QString::fromStdString(model_.message());
    if (message_->toPlainText() != message) message_->setPlainText(message);
    const QString email = QString::fromStdString(model_.email());
    if (email_->text() != email) email_->setText(email);
    // The fields are both read-only and disabled outside editing, so nothing can be typed while
    // the report is being sent or after it was sent.
    message_->setReadOnly(!editing);
    message_->setEnabled(editing);
    email_->setEnabled(editing);

    const auto problem = model_.emailProblem();
    emailProblem_->setText(problem ? QString::fromStdString(*problem) : QString());
    emailProblem_->setVisible(problem.has_value());
    // The counter is formatted with the window's locale.
    counter_->setText(counterText(model_.remainingCharacters(), locale()));

    sentRow_->setVisible(phase == Phase::sent);
    const auto notice = model_.notice();
    notice_->setText(notice ? QString::fromStdString(*notice) : QString());
    noticeRow_->setVisible(notice.has_value());

    // After sending, Close replaces Cancel and Send.
    close_->setVisible(phase == Phase::sent);
    cancel_->setVisible(phase != Phase::sent);
    send_->setVisible(phase != Phase::sent);
    send_->setEnabled(model_.canSend());
    send_->setText(phase == Phase::sending ? QStringLiteral("Sending…") : QStringLiteral("Send"));
    spinner_->setVisible(phase == Phase::sending);

    // `focusRequestSeen_` starts at -1, so the first refresh also takes the model's first request;
    // a request made outside editing is marked seen and not applied.
    if (model_.focusRequest() != focusRequestSeen_) {
        focusRequestSeen_ = model_.focusRequest();
        if (editing) message_->setFocus(Qt::OtherFocusReason);
    }
}

bool ReportIssueWindow::eventFilter(QObject* watched, QEvent* event) {
    // This catches events for the window and for any widget inside it, since `window()` gives the
    // top-level widget.
    const bool ours = watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this;
    if (ours && event->type() == QEvent::InputMethod) {
        // An input method's uncommitted text: Escape is then the input method's to cancel it.
        const auto* input = static_cast<QInputMethodEvent*>(event);
        // An event with empty preedit text ends the composition, so Escape closes the window
        // again.
        composing_ = !input->preeditString().isEmpty();
    }
    if (ours && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only these four modifiers count. Keypad Enter with Ctrl held carries the keypad modifier
        // too, which this mask drops, so it still reads as Ctrl+Return.
        const Qt::KeyboardModifiers mods =
            key->modifiers() &
            (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Escape with any of these modifiers held is not taken here, and neither is Escape while
        // text is being composed.
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier && !composing_) {
            close();
            return true;
        }
        // The key is swallowed even when `send` does nothing, so Ctrl+Return never adds a line to
        // the message.
        if (isReturn(key->key()) && mods == Qt::ControlModifier &&
            model_.phase() != ReportFormModel::Phase::sent) {
            model_.send();
            return true;
        }
        // A plain Return only closes the window after the report was sent; while editing, it still
        // reaches the field, where it adds a new line to the message.
        if (isReturn(key->key()) && mods == Qt::NoModifier &&
            model_.phase() == ReportFormModel::Phase::sent) {
            model_.close();
            return true;
        }
    }
    // Any key not handled above is passed to the base class.
    return EditShortcutWindow::eventFilter(watched, event);
}

} // namespace trevlin::ui
