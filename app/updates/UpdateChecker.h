// UpdateChecker: the once-a-day background check and "Check for Updates…". It owns the timers,
// the one request to the feed, the two preference keys ("updateLastCheck",
// "updateSkippedBuild") and the alert; what the feed means and what to tell the user is decided
// by UpdateFeed and UpdateCheck in the core.
//
// Timing: `start` schedules a check 45 s later and installs an hourly timer; each of them checks
// only when the last check is a day old (or the clock went back before it). An automatic check
// records its start time before the request, so a failing feed is not retried for a day. One
// request at a time: a check asked for while one runs is dropped, a manual one included.
//
// Log lines (exactly):
//   "Trevlin: update check failed: <description>"   no answer (connection, TLS, time limit,
//                                                    refused redirect)
//   "Trevlin: update feed was not valid"             status 200 with a body that is not a valid
//                                                    feed, or one cut off at the size limit
//   "Trevlin: update check got HTTP status <n>"      any other status
//
// Wiring in the program (main thread, once, kept for the whole run):
//
//     auto checker = UpdateChecker::create(platform, defaults, httpClient, alertPresenter);
//     // pass *checker as AppEnvironment::updates; the delegate calls start() at launch and
//     // check(true) for "Check for Updates…".
//
// Main thread only. Timers and the request's completion hold the checker weakly.
#pragma once

#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "shell/ShellPorts.h"
#include "support/RunningBuild.h"
#include "trevlin/DefaultsDomain.h"
#include "trevlin/OSVersion.h"
#include "trevlin/UpdateCheck.h"
#include "updates/UpdateAlert.h"

#include <memory>
#include <optional>
#include <string>

namespace trevlin {

/// The services the checker works through; they outlive it.
struct UpdateCheckerPorts {
    MainQueue& mainQueue;
    Log& log;
    /// Opens the download link in the user's browser.
    Workspace& workspace;
    /// The running identity's preferences domain.
    DefaultsDomain& defaults;
    HttpClient& http;
    UpdateAlertPresenter& alerts;
};

struct UpdateCheckerOptions {
    /// The running build; its build number decides whether background checks run at all.
    RunningBuild build = RunningBuild::current();
    /// The running system's version; nothing when it is unknown, and then a feed's minimum
    /// system version is taken as met (see OsRelease).
    std::optional<OSVersion> os = currentOS();
    std::string feedURL = std::string(UpdateCheck::feedURL);
    Seconds timeout = UpdateCheck::timeout;

    /// VERSION_ID of os-release.
    static std::optional<OSVersion> currentOS();
};

class UpdateChecker final : public UpdateChecking,
                            public std::enable_shared_from_this<UpdateChecker> {
    struct Token {};

public:
    static constexpr Seconds firstCheckDelay = 45;
    static constexpr Seconds timerInterval = 3600;

    static std::shared_ptr<UpdateChecker> create(UpdateCheckerPorts ports,
                                                 UpdateCheckerOptions options = {});
    /// The same from the platform's ports.
    static std::shared_ptr<UpdateChecker> create(const Platform& platform, DefaultsDomain& defaults,
                                                 HttpClient& http, UpdateAlertPresenter& alerts,
                                                 UpdateCheckerOptions options = {});

    UpdateChecker(Token, UpdateCheckerPorts ports, UpdateCheckerOptions options);
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    /// Called once at launch. Does nothing at all when the running build cannot be determined.
    void start() override;
    /// Starts a check unless one is in flight; `manual` for "Check for Updates…", which always
    /// answers with an alert.
    void check(bool manual) override;
    /// Cancels the timers (the application is ending).
    void stop() override;

    /// A check runs now.
    bool inFlight() const { return inFlight_; }
    /// The hourly timer is installed.
    bool hasTimer() const { return timer_.has_value(); }

    /// The hosts a redirect of the feed request may go to: the feed's own host and the hosts a
    /// feed may link to.
    std::vector<std::string> redirectHosts() const;

private:
    void checkIfDue();
    /// Reads the answer into a feed, logging why there is none.
    std::optional<UpdateFeed> feedOf(const HttpResult& result);
    void finish(const std::optional<UpdateFeed>& feed, bool manual);
    void show(const UpdatePrompt& prompt);
    void answered(const UpdatePrompt& prompt, std::size_t button);
    /// The running system's version for the comparison with a feed's minimum.
    OSVersion comparedOS() const;

    UpdateCheckerPorts ports_;
    UpdateCheckerOptions options_;
    std::optional<Cancellable> timer_;
    Cancellable firstCheck_;
    bool inFlight_ = false;
};

} // namespace trevlin
