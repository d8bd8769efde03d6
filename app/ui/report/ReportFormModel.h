// ReportFormModel: what the issue-report form shows and does, as the form sees it: the typed
// message and address, the phase (editing, sending, sent), the notice under the fields, the
// focus request, whether Send is possible, the live address problem and the characters left; and
// the three things the form asks of it: prepare for a showing, send, close. Every change is
// announced on `changed`.
//
// `DraftReportModel` implements it over the report draft's rules with the sending left to a port,
// so the form can be driven without a network.
#pragma once

#include "support/Signal.h"
#include "trevlin/IssueReportDraft.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace trevlin::ui {

class ReportFormModel {
public:
    enum class Phase { editing, sending, sent };

    virtual ~ReportFormModel() = default;

    virtual std::string message() const = 0;
    virtual void setMessage(std::string message) = 0;
    virtual std::string email() const = 0;
    virtual void setEmail(std::string email) = 0;
    virtual Phase phase() const = 0;
    virtual std::optional<std::string> notice() const = 0;
    /// Bumped whenever keyboard focus should go to the message.
    virtual int focusRequest() const = 0;
    virtual bool canSend() const = 0;
    virtual std::optional<std::string> emailProblem() const = 0;
    /// Characters left under the limit; negative when over.
    virtual std::int64_t remainingCharacters() const = 0;

    /// Before each showing: a sent form starts over empty; focus goes to the message.
    virtual void prepareToShow() = 0;
    virtual void send() = 0;
    /// Closes the form's window.
    std::function<void()> close = [] {};

    Signal<> changed;
};

class DraftReportModel final : public ReportFormModel {
public:
    /// The outcome of one send: sent, or the notice that explains why not.
    struct Outcome {
        bool sent = false;
        std::optional<std::string> notice;
    };
    using Finish = std::function<void(const Outcome&)>;
    /// Sends a draft that has no problem; calls `finish` once, later, on the main thread.
    using Submit = std::function<void(const IssueReportDraft&, Finish finish)>;

    explicit DraftReportModel(Submit submit) : submit_(std::move(submit)) {}

    std::string message() const override { return draft_.message; }
    void setMessage(std::string message) override;
    std::string email() const override { return draft_.email; }
    void setEmail(std::string email) override;
    Phase phase() const override { return phase_; }
    std::optional<std::string> notice() const override { return notice_; }
    int focusRequest() const override { return focusRequest_; }
    bool canSend() const override;
    std::optional<std::string> emailProblem() const override;
    std::int64_t remainingCharacters() const override { return draft_.remainingCharacters(); }
    void prepareToShow() override;
    void send() override;

private:
    void finish(const Outcome& outcome);

    Submit submit_;
    IssueReportDraft draft_;
    Phase phase_ = Phase::editing;
    std::optional<std::string> notice_;
    int focusRequest_ = 0;
    // Outlives nothing: the submit callback checks it so a late finish after destruction is
    // ignored.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace trevlin::ui
