// The issue-report form on Qt's offscreen platform, driven through a report model whose sending
// the test finishes by hand.
#include "SecondaryWindowsTestSupport.h"
#include "ui/report/ReportFormModel.h"
#include "ui/report/ReportIssueWindow.h"
#include "ui/report/Spinner.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace trevlin::ui {
namespace {

using testing::keyClick;
using testing::settle;

class ReportFormTest : public ::testing::Test {
protected:
    ReportFormTest() {
        testing::application();
        window = std::make_unique<ReportIssueWindow>(model);
    }
    ~ReportFormTest() override { window.reset(); }
    void type(const QString& message, const QString& email = {}) {
        window->messageEditor()->setPlainText(message);
        window->emailField()->setText(email);
    }

    std::vector<IssueReportDraft> submitted;
    DraftReportModel::Finish finish;
    DraftReportModel model{[this](const IssueReportDraft& draft, DraftReportModel::Finish done) {
        submitted.push_back(draft);
        finish = std::move(done);
    }};
    std::unique_ptr<ReportIssueWindow> window;
};

TEST_F(ReportFormTest, TextsOfTheEmptyForm) {
    ReportIssueWindow& w = *window;
    EXPECT_EQ(w.windowTitle(), "Report an Issue");
    EXPECT_EQ(w.intro()->text(),
              "Tell us what went wrong. Your report goes to support@trevlin.app.");
    EXPECT_EQ(w.messageEditor()->placeholderText(), "What happened? What did you expect?");
    EXPECT_GE(w.messageEditor()->minimumHeight(), 180);
    EXPECT_EQ(w.emailField()->placeholderText(), "Your email (optional, for a reply)");
    EXPECT_EQ(w.note()->text(), "Your Trevlin version and macOS version are included. Nothing "
                                "else is sent: no logs, no window titles.");
    EXPECT_EQ(w.counter()->text(), ReportIssueWindow::counterText(5000, w.locale()));
    EXPECT_TRUE(w.emailProblem()->isHidden());
    EXPECT_TRUE(w.sentRow()->isHidden());
    EXPECT_TRUE(w.noticeRow()->isHidden());
    EXPECT_FALSE(w.cancelButton()->isHidden());
    EXPECT_EQ(w.cancelButton()->text(), "Cancel");
    EXPECT_EQ(w.sendButton()->text(), "Send");
    EXPECT_EQ(w.sendButton()->toolTip(), "Send (Ctrl+Return)");
    EXPECT_FALSE(w.sendButton()->isEnabled()) << "nothing to send yet";
    EXPECT_TRUE(w.closeButton()->isHidden());
    EXPECT_TRUE(w.spinner()->isHidden());
}

TEST_F(ReportFormTest, CounterUsesTheLocalesDigitGrouping) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(ReportIssueWindow::counterText(5000, english), "5,000 characters left");
    EXPECT_EQ(ReportIssueWindow::counterText(5000, german), "5.000 characters left");
    EXPECT_EQ(ReportIssueWindow::counterText(0, english), "0 characters left");
    EXPECT_EQ(ReportIssueWindow::counterText(-1234, english), "1,234 characters over the limit");
    EXPECT_EQ(ReportIssueWindow::counterText(-1, english), "1 characters over the limit");

    window->setLocale(english);
    type(QString(5001, QChar('x')));
    EXPECT_EQ(window->counter()->text(), "1 characters over the limit");
    EXPECT_FALSE(window->sendButton()->isEnabled());
    type(QString(4000, QChar('x')) + QString::fromUtf8("😀"));
    EXPECT_EQ(window->counter()->text(), "998 characters left") << "an emoji counts as two";
}

TEST_F(ReportFormTest, SendIsEnabledOnlyForASendableReport) {
    type("   \n  ");
    EXPECT_FALSE(window->sendButton()->isEnabled()) << "only white space";
    type("It broke", "someone@example");
    EXPECT_FALSE(window->sendButton()->isEnabled());
    EXPECT_FALSE(window->emailProblem()->isHidden());
    EXPECT_EQ(window->emailProblem()->text(),
              "That email address doesn't look right. Check it, or leave it empty.");
    type("It broke", "someone@example.org");
    EXPECT_TRUE(window->emailProblem()->isHidden());
    EXPECT_TRUE(window->sendButton()->isEnabled());
    type("It broke");
    EXPECT_TRUE(window->sendButton()->isEnabled()) << "the address is optional";
}

TEST_F(ReportFormTest, SendingFailingAndSent) {
    type("The panel stays open", "me@example.org");
    window->sendButton()->click();
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].message, "The panel stays open");
    EXPECT_EQ(submitted[0].email, "me@example.org");
    EXPECT_EQ(window->sendButton()->text(), "Sending…");
    EXPECT_FALSE(window->sendButton()->isEnabled());
    EXPECT_FALSE(window->spinner()->isHidden());
    EXPECT_FALSE(window->messageEditor()->isEnabled());
    EXPECT_FALSE(window->emailField()->isEnabled());
    window->sendButton()->click();
    EXPECT_EQ(submitted.size(), 1u) << "one send at a time";

    finish({false, "Your report couldn't be sent. Please email support@trevlin.app."});
    EXPECT_FALSE(window->noticeRow()->isHidden());
    EXPECT_EQ(window->noticeLabel()->text(),
              "Your report couldn't be sent. Please email support@trevlin.app.");
    EXPECT_EQ(window->messageEditor()->toPlainText(), "The panel stays open") << "kept for a retry";
    EXPECT_TRUE(window->messageEditor()->isEnabled());
    EXPECT_EQ(window->sendButton()->text(), "Send");
    EXPECT_TRUE(window->spinner()->isHidden());

    window->sendButton()->click();
    finish({true, std::nullopt});
    EXPECT_FALSE(window->sentRow()->isHidden());
    EXPECT_EQ(window->sentLabel()->text(), "Thanks — your report was sent.");
    EXPECT_TRUE(window->noticeRow()->isHidden());
    EXPECT_FALSE(window->closeButton()->isHidden());
    EXPECT_EQ(window->closeButton()->text(), "Close");
    EXPECT_TRUE(window->sendButton()->isHidden());
    EXPECT_TRUE(window->cancelButton()->isHidden());
    EXPECT_FALSE(window->messageEditor()->isEnabled());
}

TEST_F(ReportFormTest, EveryShowingPreparesTheFormAndASentFormStartsOver) {
    const int before = model.focusRequest();
    window->present();
    settle();
    EXPECT_EQ(model.focusRequest(), before + 1);
    window->present();
    EXPECT_EQ(model.focusRequest(), before + 2) << "also when already on screen";

    type("Sent once");
    window->sendButton()->click();
    finish({true, std::nullopt});
    window->closeButton()->click();
    EXPECT_FALSE(window->isVisible());
    window->present();
    settle();
    EXPECT_EQ(window->messageEditor()->toPlainText(), "");
    EXPECT_EQ(model.phase(), ReportFormModel::Phase::editing);
    EXPECT_TRUE(window->sentRow()->isHidden());
    EXPECT_TRUE(window->messageEditor()->hasFocus() || !window->isActiveWindow());
    window->hide();
}

TEST_F(ReportFormTest, KeysCtrlReturnSendsEscapeClosesUnlessComposing) {
    window->present();
    settle();
    type("Ctrl+Return sends");
    keyClick(window->messageEditor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(submitted.size(), 1u);
    EXPECT_EQ(window->messageEditor()->toPlainText(), "Ctrl+Return sends") << "no newline typed";
    finish({false, "try again"});

    // An input method is composing: Escape is its own.
    QInputMethodEvent compose(QStringLiteral("にほ"), {});
    QCoreApplication::sendEvent(window->messageEditor(), &compose);
    EXPECT_TRUE(window->isComposing());
    keyClick(window->messageEditor(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QCoreApplication::sendEvent(window->messageEditor(), &commit);
    EXPECT_FALSE(window->isComposing());

    keyClick(window->messageEditor(), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(window->isVisible()) << "Escape with a modifier is not Cancel";
    keyClick(window->messageEditor(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ReportFormTest, ReturnClosesTheSentForm) {
    window->present();
    settle();
    type("Done");
    window->sendButton()->click();
    finish({true, std::nullopt});
    keyClick(window->closeButton(), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ReportFormTest, ALateFinishAfterTheModelIsGoneIsIgnored) {
    DraftReportModel::Finish late;
    {
        DraftReportModel local(
            [&](const IssueReportDraft&, DraftReportModel::Finish f) { late = std::move(f); });
        local.setMessage("x");
        local.send();
    }
    late({true, std::nullopt}); // must not touch the destroyed model
    SUCCEED();
}

} // namespace
} // namespace trevlin::ui
