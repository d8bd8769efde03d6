// The update alert and the keyboard warning alert: texts, buttons and the choice each button
// stands for.
#include "SecondaryWindowsTestSupport.h"
#include "ui/alerts/KeyboardWarningAlert.h"
#include "ui/alerts/UpdateAlertDialog.h"

#include <QAbstractButton>
#include <QPushButton>
#include <gtest/gtest.h>

namespace trevlin::ui {
namespace {

// A feed for 1.5, build 51, that needs macOS 14.2. The checksum has 64 characters, the length of a
// SHA-256 digest written in hex.
UpdateFeed feed() {
    UpdateFeed f;
    f.version = "1.5";
    f.build = 51;
    f.url = "https://updates.trevlin.app/Trevlin-1.5.tar.gz";
    f.sha256 = std::string(64, 'a');
    f.minOS = OSVersion{14, 2, 0};
    return f;
}

// Sorted, so comparisons ignore the order the box lists its buttons in. Their order on screen is
// checked separately, by x position.
QStringList titles(const QMessageBox& box) {
    QStringList list;
    for (const QAbstractButton* b : box.buttons())
        list << b->text();
    list.sort();
    return list;
}

// Returns null when no button carries that title.
QAbstractButton* button(const QMessageBox& box, const QString& title) {
    for (QAbstractButton* b : box.buttons())
        if (b->text() == title) return b;
    return nullptr;
}

// Each prompt is made against an installed 1.4.2, and that version appears in the messages that
// mention it.
TEST(AlertTest, UpdateAlertButtonsAndChoices) {
    testing::application();
    struct Case {
        UpdatePrompt prompt;
        QStringList buttons;
        const char* message;
    };
    // "Skip This Version" appears only when the flag passed to available is true. The OS and
    // status prompts offer a single OK.
    const std::vector<Case> cases{
        {UpdatePrompt::available(feed(), true),
         {"Download", "Later", "Skip This Version"},
         "Trevlin 1.5 is available (you have 1.4.2)."},
        {UpdatePrompt::available(feed(), false),
         {"Download", "Later"},
         "Trevlin 1.5 is available (you have 1.4.2)."},
        {UpdatePrompt::needsNewerOS(feed()),
         {"OK"},
         "Trevlin 1.5 is available, but it needs macOS 14.2 or later."},
        {UpdatePrompt::upToDate(), {"OK"}, "Trevlin is up to date (1.4.2)."},
        {UpdatePrompt::couldNotCheck(), {"OK"}, "Couldn't check for updates. Try again later."},
    };
    // The expected titles are sorted the same way as titles(), so only the set of buttons is
    // compared.
    for (const auto& c : cases) {
        auto alert = UpdateAlertDialog::make(c.prompt, "1.4.2");
        EXPECT_EQ(alert->text(), c.message);
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(titles(*alert), expected) << c.message;
    }

    const std::vector<std::pair<QString, UpdateAlertDialogChoice>> choices{
        {"Download", UpdateAlertDialogChoice::download},
        {"Later", UpdateAlertDialogChoice::later},
        {"Skip This Version", UpdateAlertDialogChoice::skip},
    };
    // A fresh alert for each title, so one click's choice cannot carry over into the next check.
    for (const auto& [title, choice] : choices) {
        auto alert = UpdateAlertDialog::make(UpdatePrompt::available(feed(), true), "1.4.2");
        alert->show();
        button(*alert, title)->click();
        EXPECT_EQ(UpdateAlertDialog::choice(*alert), choice) << title.toStdString();
        // The alert is shown first, so that hiding it on a click can be observed.
        EXPECT_FALSE(alert->isVisible()) << "every button ends the alert";
    }
    // The stated order, whatever the desktop's usual order of roles.
    auto ordered = UpdateAlertDialog::make(UpdatePrompt::available(feed(), true), "1.4.2");
    // Processing events lets the layout place the buttons before their x positions are read.
    ordered->show();
    QCoreApplication::processEvents();
    EXPECT_LT(button(*ordered, "Download")->x(), button(*ordered, "Later")->x());
    EXPECT_LT(button(*ordered, "Later")->x(), button(*ordered, "Skip This Version")->x());
    ordered->hide();
    auto available = UpdateAlertDialog::make(UpdatePrompt::available(feed(), true), "1.4.2");
    // Return picks Download and Escape picks Later.
    EXPECT_EQ(available->defaultButton()->text(), "Download");
    EXPECT_EQ(available->escapeButton()->text(), "Later");
    // An alert that was never shown or answered reports later, the same as pressing Escape.
    EXPECT_EQ(UpdateAlertDialog::choice(*available), UpdateAlertDialogChoice::later)
        << "closed unanswered";

    // The single OK of the up-to-date prompt maps to its own choice, ok.
    auto ok = UpdateAlertDialog::make(UpdatePrompt::upToDate(), "1.4.2");
    ok->show();
    button(*ok, "OK")->click();
    EXPECT_EQ(UpdateAlertDialog::choice(*ok), UpdateAlertDialogChoice::ok);
}

// A healthy tap produces no alert at all, so callers receive null and show nothing.
TEST(AlertTest, KeyboardWarningSaysTheStatusAndOffersTheSettings) {
    testing::application();
    EXPECT_EQ(KeyboardWarningAlert::make(TapStatus::healthy()), nullptr);
    auto alert = KeyboardWarningAlert::make(TapStatus::needsPermission());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Trevlin needs the Accessibility permission");
    EXPECT_TRUE(alert->informativeText().startsWith("Trevlin needs the Accessibility permission "
                                                    "to see windows"));
    EXPECT_EQ(titles(*alert), (QStringList{"OK", "Open Accessibility Settings"}));
    alert->show();
    button(*alert, "Open Accessibility Settings")->click();
    EXPECT_EQ(KeyboardWarningAlert::choice(*alert),
              KeyboardWarningChoice::openAccessibilitySettings);

    // A failed tap has no settings button to offer, and Escape answers OK.
    auto failed = KeyboardWarningAlert::make(TapStatus::failed());
    EXPECT_EQ(failed->text(), "Trevlin can't intercept keys");
    EXPECT_EQ(failed->escapeButton()->text(), "OK");
    failed->show();
    button(*failed, "OK")->click();
    EXPECT_EQ(KeyboardWarningAlert::choice(*failed), KeyboardWarningChoice::ok);
}

} // namespace
} // namespace trevlin::ui
