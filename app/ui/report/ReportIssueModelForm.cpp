/*
 * Adapts `ReportIssueModel` to the form's model interface. Changes of any field are forwarded as
 * one `changed`, and the model's `close` request is routed to this form's `close`.
 */
#include "ui/report/ReportIssueModelForm.h"

namespace trevlin::ui {

ReportIssueModelForm::ReportIssueModelForm(std::shared_ptr<ReportIssueModel> model)
    : model_(std::move(model)) {
    subscription_ = model_->changed.connect([this](ReportIssueModel::Field) { changed.emit(); });
    model_->close = [this] { close(); };
}

ReportIssueModelForm::~ReportIssueModelForm() {
    // Puts back an empty `close`, so the model never calls into a form that has been destroyed.
    model_->close = [] {};
}

ReportFormModel::Phase ReportIssueModelForm::phase() const {
    switch (model_->phase()) {
    case ReportIssueModel::Phase::editing:
        return Phase::editing;
    case ReportIssueModel::Phase::sending:
        return Phase::sending;
    case ReportIssueModel::Phase::sent:
        return Phase::sent;
    }
    // Reached only for a value outside the three listed cases.
    return Phase::editing;
}

} // namespace trevlin::ui
