// SecondaryWindows: the program's preferences window, issue-report window, About box and keyboard
// warning, made on first use from the running application delegate and kept for the run. The
// program's shell asks this object for the windows it shows and hides (the status menu, the
// re-open path, "--preferences").
//
//     SecondaryWindows windows(*delegate, {.version = "1.4", .now = [&] { return queue.now(); },
//                                          .quit = [] { QApplication::quit(); }});
//     QWidget& preferences = windows.preferences();   // same window every time
#pragma once

#include "platform/Identifiers.h"
#include "platform/KeyboardLayout.h"
#include "shell/AppDelegate.h"
#include "trevlin/TapStatus.h"
#include "ui/preferences/LoginItem.h"
#include "ui/preferences/ShortcutRecorder.h"
#include "ui/report/ReportFormModel.h"

#include <functional>
#include <memory>
#include <string>

namespace trevlin::ui {

class AboutBox;
class PreferencesWindow;
class ReportIssueWindow;

struct SecondaryWindowsOptions {
    /// The short version string and the build number, as the program was built.
    std::string version{};
    std::string build{};
    /// The clock the delegate starts the launch hop with (the main queue's `now`).
    std::function<Seconds()> now{};
    /// "Quit Trevlin": ends the application the way the status menu's Quit does.
    std::function<void()> quit{};
    /// "Open Accessibility Settings".
    std::function<void()> openAccessibilitySettings{};
    /// The report model behind the issue form; without one the form cannot send.
    std::function<std::unique_ptr<ReportFormModel>()> makeReportModel{};
    /// Names the keys of recorded shortcuts; a U.S. layout when absent.
    std::shared_ptr<KeyboardLayout> keyboardLayout{};
    /// Launch at login; the autostart entry of this program when absent.
    std::shared_ptr<LoginItem> loginItem{};
};

class SecondaryWindows {
public:
    /// `delegate` outlives this object.
    SecondaryWindows(AppDelegate& delegate, SecondaryWindowsOptions options);
    ~SecondaryWindows();
    SecondaryWindows(const SecondaryWindows&) = delete;
    SecondaryWindows& operator=(const SecondaryWindows&) = delete;

    /// "Trevlin Preferences", made on the first call.
    PreferencesWindow& preferences();
    /// "Report an Issue", made on the first call. Show it with `ReportIssueWindow::present`,
    /// which prepares the form for each showing.
    ReportIssueWindow& report();
    /// The About box, made on the first call, brought to the front.
    void showAbout();
    /// The keyboard warning for a status that is not healthy, as a modal dialog; "Open
    /// Accessibility Settings" runs that option.
    void showKeyboardWarning(const TapStatus& status);

private:
    AppDelegate& delegate_;
    SecondaryWindowsOptions options_;
    std::unique_ptr<ShortcutRecorder> recorder_;
    std::unique_ptr<PreferencesWindow> preferences_;
    std::unique_ptr<ReportFormModel> reportModel_;
    std::unique_ptr<ReportIssueWindow> report_;
    std::unique_ptr<AboutBox> about_;
};

} // namespace trevlin::ui
