// The program's windows made from the running delegate on the simulated desktop: made once, kept,
// and bound to the delegate's state and preferences.
#include "SecondaryWindowsTestSupport.h"
#include "app/ShellTestDesktop.h"
#include "trevlin/SettingKeys.h"
#include "ui/preferences/PreferencesWindow.h"
#include "ui/preferences/SecondaryWindows.h"
#include "ui/report/ReportIssueWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace trevlin::ui {
namespace {

TEST(PreferencesSecondaryWindowsTest, WindowsAreMadeOnceFromTheDelegate) {
    testing::application();
    trevlin::testing::ShellDesktop shell;
    AppDelegate& delegate = shell.launch();
    auto login = std::make_shared<testing::FakeLoginItem>();
    int quits = 0;
    SecondaryWindows windows(delegate, {.version = "2.0",
                                        .build = "7",
                                        .now = [] { return 0.0; },
                                        .quit = [&] { ++quits; },
                                        .loginItem = login});
    PreferencesWindow& preferences = windows.preferences();
    EXPECT_EQ(&preferences, &windows.preferences());
    EXPECT_EQ(&windows.report(), &windows.report());

    // Bound to the delegate's own state and preferences.
    delegate.state().setPreferencesTab(PreferencesTab::number);
    EXPECT_EQ(preferences.tabs()->currentIndex(), 3);
    preferences.findChild<QCheckBox*>("numberWithOption")->click();
    EXPECT_TRUE(SettingKeys::numberWithOption.read(delegate.defaults()));
    preferences.findChild<QPushButton*>("quit")->click();
    EXPECT_EQ(quits, 1);

    // Without a report model the form says it cannot send rather than pretending.
    ReportIssueWindow& report = windows.report();
    report.messageEditor()->setPlainText("Hello");
    report.sendButton()->click();
    EXPECT_FALSE(report.noticeRow()->isHidden());
    EXPECT_EQ(report.noticeLabel()->text(),
              "Your report couldn't be sent. Please email support@trevlin.app.");
}

} // namespace
} // namespace trevlin::ui
