// The report form's state, the cooldown and the send.
#include "report/ReportIssueModel.h"

#include "support/OsRelease.h"
#include "trevlin/IssueReportCooldown.h"
#include "trevlin/IssueReportOutcome.h"

#include <variant>

namespace trevlin {

std::string ReportIssueOptions::currentOS() {
    return OsRelease::read().description();
}

// The constructor needs the private Token, so models exist only behind a shared_ptr; send relies
// on this for weak_from_this.
std::shared_ptr<ReportIssueModel> ReportIssueModel::create(ReportIssuePorts ports,
                                                           ReportIssueOptions options) {
    return std::make_shared<ReportIssueModel>(Token{}, ports, std::move(options));
}

std::shared_ptr<ReportIssueModel> ReportIssueModel::create(const Platform& platform,
                                                           DefaultsDomain& defaults,
                                                           HttpClient& http,
                                                           ReportIssueOptions options) {
    return create(ReportIssuePorts{platform.mainQueue, platform.log, defaults, http},
                  std::move(options));
}

// The sender reads `options_.timeout`, not `options.timeout`, because `options` has already been
// moved into `options_`, which is declared before `sender_`.
ReportIssueModel::ReportIssueModel(Token, ReportIssuePorts ports, ReportIssueOptions options)
    : ports_(ports), options_(std::move(options)),
      sender_(ports.http, ports.log, options_.timeout) {}

void ReportIssueModel::setMessage(std::string message) {
    message_ = std::move(message);
    changed.emit(Field::message);
}

void ReportIssueModel::setEmail(std::string email) {
    email_ = std::move(email);
    changed.emit(Field::email);
}

void ReportIssueModel::setPhase(Phase phase) {
    phase_ = phase;
    changed.emit(Field::phase);
}

void ReportIssueModel::setNotice(std::optional<std::string> notice) {
    notice_ = std::move(notice);
    changed.emit(Field::notice);
}

bool ReportIssueModel::canSend() const {
    return phase_ == Phase::editing && !draft().problem();
}

std::optional<std::string> ReportIssueModel::emailProblem() const {
    // The trimmed address points into the draft, so the draft must outlive it.
    const auto current = draft();
    const auto address = current.trimmedEmail();
    // No trimmed address means no problem, since the address is optional; only a present but
    // implausible one yields the sentence.
    if (!address || IssueReport::isPlausibleEmail(*address)) return std::nullopt;
    return trevlin::message(IssueReportProblem::invalidEmail);
}

IssueReportEnvironment ReportIssueModel::environment() const {
    const auto& build = options_.build.build;
    // The build string is passed as a view into `options_`, so the environment must not outlive
    // the model.
    return IssueReportEnvironment(options_.build.displayVersion(), options_.osVersion,
                                  build ? std::optional<std::string_view>(*build) : std::nullopt);
}

std::vector<double> ReportIssueModel::sentTimes() const {
    std::vector<double> times;
    const auto stored = ports_.defaults.read(sentTimesKey);
    // A missing key or a non-array value reads as no recent sends, which lets the cooldown pass.
    if (!stored || !stored->array()) return times;
    for (const PropertyValue& element : *stored->array()) {
        if (const auto seconds = element.number()) times.push_back(*seconds);
    }
    return times;
}

void ReportIssueModel::prepareToShow() {
    // Only a sent report clears the form; after a failure the typed text stays for another try.
    // The focus request is bumped on every call.
    if (phase_ == Phase::sent) {
        setMessage({});
        setEmail({});
        setNotice(std::nullopt);
        setPhase(Phase::editing);
    }
    ++focusRequest_;
    changed.emit(Field::focusRequest);
}

void ReportIssueModel::send() {
    // The checks run in order: phase and draft, then cooldown, then body. A refusal at any of them
    // only sets the notice and leaves the phase at editing.
    if (!canSend()) return;
    const Seconds now = ports_.mainQueue.now();
    const auto cooldown = IssueReportCooldown::check(sentTimes(), now);
    if (cooldown.kind == IssueReportCooldown::Decision::Kind::wait) {
        setNotice(IssueReportCooldown::message(cooldown.until, now));
        return;
    }
    auto body = draft().requestBody(environment());
    if (const auto* problem = std::get_if<IssueReportProblem>(&body)) {
        setNotice(trevlin::message(*problem));
        return;
    }
    // An override that is absent or not text counts as none, and the built-in endpoint is used.
    const auto override = ports_.defaults.read(IssueReport::endpointOverrideKey);
    const std::string* overrideText = override ? override->text() : nullptr;
    const std::string endpoint = IssueReport::endpoint(
        overrideText ? std::optional<std::string_view>(*overrideText) : std::nullopt);

    // Setting sending first makes canSend false, so a second send returns early until finish runs.
    setPhase(Phase::sending);
    setNotice(std::nullopt);
    std::weak_ptr<ReportIssueModel> weak = weak_from_this();
    // The callback holds only a weak pointer; if the model is gone when the answer comes, finish
    // is skipped.
    sender_.post(std::move(std::get<std::string>(body)), endpoint,
                 [weak](std::optional<int> httpStatus) {
                     if (auto self = weak.lock()) self->finish(httpStatus);
                 });
}

void ReportIssueModel::finish(std::optional<int> httpStatus) {
    // Any answer, even an error, counts towards the cooldown; no answer does not.
    if (httpStatus) {
        PropertyValue::Array stored;
        // The send time is added to the stored list as it is now, at answer time, not at send
        // time.
        for (double time : IssueReportCooldown::record(sentTimes(), ports_.mainQueue.now())) {
            stored.emplace_back(time);
        }
        ports_.defaults.write(std::string(sentTimesKey), PropertyValue(std::move(stored)));
    }
    const IssueReportOutcome outcome(httpStatus);
    if (outcome.isSent()) {
        setPhase(Phase::sent);
        setNotice(std::nullopt);
        return;
    }
    ports_.log.write("Trevlin: issue report not sent (HTTP status " +
                     (httpStatus ? std::to_string(*httpStatus) : std::string("none")) + ")");
    // Failure returns to editing with the outcome's sentence, keeping the draft.
    setPhase(Phase::editing);
    setNotice(outcome.message());
}

} // namespace trevlin
