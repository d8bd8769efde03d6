/*
 * Keeps the report draft, the phase and the notice, and emits `changed` after each change the form
 * should see. `send` moves from editing to sending and passes the draft to the submit port. The
 * port's later outcome goes through `finish`, which goes to sent, or back to editing with a
 * notice. `prepareToShow` resets a sent form and bumps the focus request.
 */
#include "ui/report/ReportFormModel.h"

#include "trevlin/IssueReport.h"
#include "trevlin/IssueReportProblem.h"

namespace trevlin::ui {

void DraftReportModel::setMessage(std::string message) {
    // An unchanged value emits nothing, so the form writing back the text it already holds does
    // not start another refresh.
    if (message == draft_.message) return;
    draft_.message = std::move(message);
    changed.emit();
}

void DraftReportModel::setEmail(std::string email) {
    if (email == draft_.email) return;
    draft_.email = std::move(email);
    changed.emit();
}

bool DraftReportModel::canSend() const {
    // Send is possible only while editing, and only for a draft that reports no problem.
    return phase_ == Phase::editing && !draft_.problem();
}

std::optional<std::string> DraftReportModel::emailProblem() const {
    // An address is checked only when there is one after trimming, so an empty field shows no
    // problem.
    const auto email = draft_.trimmedEmail();
    if (email && !IssueReport::isPlausibleEmail(*email))
        return trevlin::message(IssueReportProblem::invalidEmail);
    return std::nullopt;
}

void DraftReportModel::prepareToShow() {
    if (phase_ == Phase::sent) {
        draft_ = {};
        notice_.reset();
        phase_ = Phase::editing;
    }
    // The counter only grows, so each showing counts as a new request, even with the same draft.
    ++focusRequest_;
    changed.emit();
}

void DraftReportModel::send() {
    if (!canSend()) return;
    phase_ = Phase::sending;
    notice_.reset();
    changed.emit();
    // Copies the liveness token into the callback, so an outcome that arrives after the model is
    // destroyed is dropped.
    std::weak_ptr<bool> alive = alive_;
    submit_(draft_, [this, alive](const Outcome& outcome) {
        if (alive.lock()) finish(outcome);
    });
}

void DraftReportModel::finish(const Outcome& outcome) {
    // An outcome that arrives outside the sending phase is ignored.
    if (phase_ != Phase::sending) return;
    phase_ = outcome.sent ? Phase::sent : Phase::editing;
    notice_ = outcome.sent ? std::nullopt : outcome.notice;
    changed.emit();
}

} // namespace trevlin::ui
