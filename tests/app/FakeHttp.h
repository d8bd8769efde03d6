// An HTTP port and an update-alert port for tests on the simulated queue: requests wait until
// the test answers them, alerts are recorded and answered with the button the test chose.
#pragma once

#include "platform/HttpClient.h"
#include "updates/UpdateAlert.h"

#include <cstddef>
#include <deque>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace trevlin::testing {

class FakeHttpClient final : public HttpClient {
public:
    void send(HttpRequest request, Completion completion) override {
        requests.push_back(request);
        pending_.push_back(std::move(completion));
    }

    /// Answers the oldest request still waiting.
    void answer(HttpResult result) {
        ASSERT_FALSE(pending_.empty()) << "no request is waiting";
        Completion completion = std::move(pending_.front());
        pending_.pop_front();
        completion(std::move(result));
    }
    void answer(int status, std::string body = {}, bool truncated = false) {
        answer(HttpResponse{status, {}, std::move(body), truncated});
    }
    void fail(HttpError error) { answer(HttpFailure{error, describe(error)}); }

    std::size_t waiting() const { return pending_.size(); }

    /// Every request sent, in order.
    std::vector<HttpRequest> requests;

private:
    std::deque<Completion> pending_;
};

class FakeAlertPresenter final : public UpdateAlertPresenter {
public:
    void present(const UpdateAlert& alert, Answer answer) override {
        alerts.push_back(alert);
        if (button) answer(*button);
    }

    /// The button pressed in every alert; nothing leaves the alerts unanswered.
    std::optional<std::size_t> button;
    std::vector<UpdateAlert> alerts;
};

} // namespace trevlin::testing
