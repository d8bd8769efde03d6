// The program's own windows: the preferences window, the issue report form and the About box,
// made on first use from the running delegate and kept for the run.
#include "ui/ShellWindows.h"

#include "platform/KeyboardLayout.h"
#include "report/ReportIssueModel.h"
#include "shell/AppDelegate.h"
#include "support/RunningBuild.h"
#include "ui/preferences/PreferencesWindow.h"
#include "ui/preferences/SecondaryWindows.h"
#include "ui/report/ReportIssueModelForm.h"
#include "ui/report/ReportIssueWindow.h"

#include <QMessageBox>

#include <memory>

namespace trevlin::ui {

namespace {

// The layout is the program's; the windows hold it shared without owning it.
std::shared_ptr<KeyboardLayout> borrowed(KeyboardLayout* layout) {
    if (!layout) return nullptr;
    return std::shared_ptr<KeyboardLayout>(layout, [](KeyboardLayout*) {});
}

} // namespace

ShellWindows makeShellWindows(const ShellWindowContext& context) {
    if (!context.delegate) return ShellWindows{};
    AppDelegate& delegate = *context.delegate;
    const RunningBuild build = RunningBuild::current();

    SecondaryWindowsOptions options;
    options.version = build.displayVersion();
    options.build = build.build.value_or("");
    options.now = context.now;
    options.quit = context.quit;
    options.keyboardLayout = borrowed(context.keyboardLayout);
    if (auto make = context.makeReportIssueModel) {
        options.makeReportModel = [make]() -> std::unique_ptr<ReportFormModel> {
            return std::make_unique<ReportIssueModelForm>(make());
        };
    }
    auto windows = std::make_shared<SecondaryWindows>(delegate, std::move(options));

    ShellWindows hooks;
    hooks.preferences = [windows](const WindowRequest&) -> QWidget* {
        return &windows->preferences();
    };
    hooks.report = [windows](const WindowRequest&) -> QWidget* {
        auto& report = windows->report();
        report.present();
        return &report;
    };
    hooks.about = [windows] { windows->showAbout(); };
    hooks.alert = [](const std::string& title, const std::string& text) {
        QMessageBox box(QMessageBox::Information, QString::fromStdString(title),
                        QString::fromStdString(text), QMessageBox::Ok);
        box.exec();
    };
    return hooks;
}

} // namespace trevlin::ui
