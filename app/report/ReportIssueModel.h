// ReportIssueModel: the observable state of the "Report an Issue" form and the sending of a
// report. The form window shows and edits it; every decision (validation, body, cooldown,
// endpoint, outcome and its sentence) comes from the core's IssueReport types.
//
// Fields, each published through `changed` right after it is assigned (even to the same value):
//   message, email   as typed; the view writes them with setMessage / setEmail
//   phase            editing → sending → sent, or back to editing with a notice on failure;
//                    sent → editing only through prepareToShow
//   notice           the sentence under the fields (a problem, the cooldown, the outcome)
//   focusRequest     bumped by prepareToShow: move keyboard focus into the message field
// Derived values the view reads after any change: canSend, emailProblem, remainingCharacters.
//
// Persisted: "reportIssue.sentTimes" (array of seconds since 1970, the last hour's sends) in the
// running identity's preferences domain; the endpoint override "TrevlinReportURL" (text) is read
// from the same domain.
//
// Log line: "Trevlin: issue report not sent (HTTP status <n or none>)" for every outcome but
// sent; the sender logs transport failures and plain-http sends (IssueReportSender.h).
//
// Wiring in the program (main thread; created on the first "Report an Issue…", kept for the run):
//
//     auto model = ReportIssueModel::create(platform, defaults, httpClient);
//     model->close = [window] { window->hide(); };   // the window holds the model
//     auto subscription = model->changed.connect([view](ReportIssueModel::Field) { view->sync();
//     });
//     // each "Report an Issue…": model->prepareToShow(), then bring the window to the front.
//     // "Send" (Ctrl+Return) is enabled by canSend() and calls send(); "Close" calls close.
#pragma once

#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "report/IssueReportSender.h"
#include "support/RunningBuild.h"
#include "support/Signal.h"
#include "trevlin/DefaultsDomain.h"
#include "trevlin/IssueReport.h"
#include "trevlin/IssueReportDraft.h"
#include "trevlin/IssueReportEnvironment.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevlin {

/// The services the model works through; they outlive it.
struct ReportIssuePorts {
    MainQueue& mainQueue;
    Log& log;
    /// The running identity's preferences domain.
    DefaultsDomain& defaults;
    HttpClient& http;
};

struct ReportIssueOptions {
    RunningBuild build = RunningBuild::current();
    /// The system as the report names it: the distribution's name and version (os-release).
    std::string osVersion = currentOS();
    Seconds timeout = IssueReport::timeout;

    /// NAME and VERSION_ID of os-release, e.g. "Debian GNU/Linux 12".
    static std::string currentOS();
};

class ReportIssueModel : public std::enable_shared_from_this<ReportIssueModel> {
    struct Token {};

public:
    enum class Phase { editing, sending, sent };
    enum class Field { message, email, phase, notice, focusRequest };

    /// Where the times of recent sends are kept.
    static constexpr std::string_view sentTimesKey = "reportIssue.sentTimes";

    static std::shared_ptr<ReportIssueModel> create(ReportIssuePorts ports,
                                                    ReportIssueOptions options = {});
    /// The same from the platform's ports.
    static std::shared_ptr<ReportIssueModel> create(const Platform& platform,
                                                    DefaultsDomain& defaults, HttpClient& http,
                                                    ReportIssueOptions options = {});

    ReportIssueModel(Token, ReportIssuePorts ports, ReportIssueOptions options);
    ReportIssueModel(const ReportIssueModel&) = delete;
    ReportIssueModel& operator=(const ReportIssueModel&) = delete;

    // --- Published fields ------------------------------------------------------------------------

    const std::string& message() const { return message_; }
    const std::string& email() const { return email_; }
    Phase phase() const { return phase_; }
    const std::optional<std::string>& notice() const { return notice_; }
    std::uint64_t focusRequest() const { return focusRequest_; }

    void setMessage(std::string message);
    void setEmail(std::string email);

    /// Closes the form's window; set by the window. Called by nothing in the model itself.
    std::function<void()> close;

    /// Called after each assignment with the field assigned.
    Signal<Field> changed;

    // --- Derived ---------------------------------------------------------------------------------

    IssueReportDraft draft() const { return IssueReportDraft{message_, email_}; }
    /// Editing, and nothing stands in the way of the draft.
    bool canSend() const;
    /// The invalid-address sentence while a non-empty address is not plausible.
    std::optional<std::string> emailProblem() const;
    /// Characters left under the limit; negative when over.
    std::int64_t remainingCharacters() const { return draft().remainingCharacters(); }
    /// What travels with the report besides the typed text.
    IssueReportEnvironment environment() const;

    // --- Actions ---------------------------------------------------------------------------------

    /// Each time the window is shown: after a sent report the form starts empty again; focus
    /// goes to the message field.
    void prepareToShow();
    /// Sends the draft when it can, or says in `notice` why not.
    void send();

    /// The stored send times (numbers; anything else is skipped).
    std::vector<double> sentTimes() const;

private:
    void finish(std::optional<int> httpStatus);
    void setPhase(Phase phase);
    void setNotice(std::optional<std::string> notice);

    ReportIssuePorts ports_;
    ReportIssueOptions options_;
    IssueReportSender sender_;
    std::string message_;
    std::string email_;
    Phase phase_ = Phase::editing;
    std::optional<std::string> notice_;
    std::uint64_t focusRequest_ = 0;
};

} // namespace trevlin
