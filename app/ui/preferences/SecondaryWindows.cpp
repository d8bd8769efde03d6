/*
 * Holds the delegate and options, filling each absent option with a default at construction. Each
 * window is made on its first request, kept in a `unique_ptr` and returned again later. The
 * preferences window is built from the delegate's state and defaults and a shortcut recorder owned
 * here. `recorder_` and `reportModel_` are declared before the windows built on them, so members
 * are destroyed in reverse order and each outlives its window.
 */
#include "ui/preferences/SecondaryWindows.h"

#include "platform/sim/UsKeyboardLayout.h"
#include "trevlin/IssueReportOutcome.h"
#include "ui/LaunchAtLogin.h"
#include "ui/about/AboutBox.h"
#include "ui/alerts/KeyboardWarningAlert.h"
#include "ui/preferences/PreferencesWindow.h"
#include "ui/report/ReportIssueWindow.h"

#include <QCoreApplication>

namespace trevlin::ui {

namespace {

// A form without a way to send says so instead of pretending.
class UnsentReportModel {
public:
    // The send callback finishes at once, unsuccessfully, with the failed outcome's message; no
    // draft leaves the program.
    static std::unique_ptr<ReportFormModel> make() {
        return std::make_unique<DraftReportModel>(
            [](const IssueReportDraft&, const DraftReportModel::Finish& finish) {
                finish({false, IssueReportOutcome::failed(false).message()});
            });
    }
};

} // namespace

SecondaryWindows::SecondaryWindows(AppDelegate& delegate, SecondaryWindowsOptions options)
    : delegate_(delegate), options_(std::move(options)) {
    if (!options_.keyboardLayout)
        options_.keyboardLayout = std::make_shared<sim::UsKeyboardLayout>();
    if (!options_.loginItem)
        options_.loginItem = std::make_shared<LaunchAtLogin>(LaunchAtLogin::forThisProgram());
    if (!options_.quit) options_.quit = [] { QCoreApplication::quit(); };
    // A no-op default lets `showKeyboardWarning` call this option unconditionally.
    if (!options_.openAccessibilitySettings) options_.openAccessibilitySettings = [] {};
    if (!options_.makeReportModel)
        options_.makeReportModel = [] { return UnsentReportModel::make(); };
}

SecondaryWindows::~SecondaryWindows() = default;

PreferencesWindow& SecondaryWindows::preferences() {
    if (!preferences_) {
        // The controller is the delegate's, made on first use; the recorder holds it weakly.
        recorder_ =
            std::make_unique<ControllerShortcutRecorder>(delegate_.controller().weak_from_this());
        // The delegate keeps its preferences domain for the whole run.
        std::shared_ptr<DefaultsDomain> defaults(std::shared_ptr<void>(), &delegate_.defaults());
        // `defaults` is built by the aliasing constructor with an empty owner, so it points at the
        // delegate's domain without owning it.
        PreferencesServices services{
            delegate_.state(),        defaults,        *recorder_, *options_.loginItem,
            *options_.keyboardLayout, options_.version};
        // The report callback captures the delegate, not this object.
        AppDelegate* delegate = &delegate_;
        services.showReportIssue = [delegate] { delegate->showReportIssue(); };
        services.quit = options_.quit;
        services.openAccessibilitySettings = options_.openAccessibilitySettings;
        services.now = options_.now;
        preferences_ = std::make_unique<PreferencesWindow>(services);
    }
    return *preferences_;
}

ReportIssueWindow& SecondaryWindows::report() {
    if (!report_) {
        // A factory that returns null still gets the model that cannot send, so `report_` always
        // has one.
        reportModel_ = options_.makeReportModel();
        if (!reportModel_) reportModel_ = UnsentReportModel::make();
        report_ = std::make_unique<ReportIssueWindow>(*reportModel_);
    }
    return *report_;
}

void SecondaryWindows::showAbout() {
    if (!about_)
        about_ = std::make_unique<AboutBox>(QString::fromStdString(options_.version),
                                            QString::fromStdString(options_.build));
    // Raising and activating on every call brings an already open box to the front.
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void SecondaryWindows::showKeyboardWarning(const TapStatus& status) {
    // Any other choice in the alert does nothing further.
    if (KeyboardWarningAlert::run(status) == KeyboardWarningChoice::openAccessibilitySettings)
        options_.openAccessibilitySettings();
}

} // namespace trevlin::ui
