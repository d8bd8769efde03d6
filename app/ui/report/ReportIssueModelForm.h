// ReportIssueModelForm: the report form's model backed by the program's `ReportIssueModel` (the
// cooldown, the request body, the endpoint and the HTTP outcome all come from there). It forwards
// every change of the model to the form and the form's commands to the model.
#pragma once

#include "report/ReportIssueModel.h"
#include "ui/report/ReportFormModel.h"

#include <memory>

namespace trevlin::ui {

class ReportIssueModelForm final : public ReportFormModel {
public:
    /// The model's `close` becomes this form's `close` (which the window sets).
    explicit ReportIssueModelForm(std::shared_ptr<ReportIssueModel> model);
    ~ReportIssueModelForm() override;

    std::string message() const override { return model_->message(); }
    void setMessage(std::string message) override { model_->setMessage(std::move(message)); }
    std::string email() const override { return model_->email(); }
    void setEmail(std::string email) override { model_->setEmail(std::move(email)); }
    Phase phase() const override;
    std::optional<std::string> notice() const override { return model_->notice(); }
    int focusRequest() const override { return static_cast<int>(model_->focusRequest()); }
    bool canSend() const override { return model_->canSend(); }
    std::optional<std::string> emailProblem() const override { return model_->emailProblem(); }
    std::int64_t remainingCharacters() const override { return model_->remainingCharacters(); }
    void prepareToShow() override { model_->prepareToShow(); }
    void send() override { model_->send(); }

    ReportIssueModel& model() { return *model_; }

private:
    std::shared_ptr<ReportIssueModel> model_;
    Subscription subscription_;
};

} // namespace trevlin::ui
