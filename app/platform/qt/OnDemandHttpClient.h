// The HTTP port as the program uses it: the HTTPS module is loaded on the first request, not at
// start-up (see HttpsModule.h). When it cannot be loaded, every request fails with a sentence
// that says why, and the program runs on without update checks and reports.
#pragma once

#include "platform/HttpClient.h"
#include "platform/MainQueue.h"
#include "platform/qt/HttpsModule.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {

class OnDemandHttpClient final : public HttpClient {
public:
    /// `candidates`: where the module may be, tried in order (the first file that exists is
    /// loaded). Completions of failed loads go through `queue`.
    OnDemandHttpClient(std::vector<std::filesystem::path> candidates, QtHttpClientOptions options,
                       MainQueue& queue);
    ~OnDemandHttpClient() override;
    OnDemandHttpClient(const OnDemandHttpClient&) = delete;
    OnDemandHttpClient& operator=(const OnDemandHttpClient&) = delete;

    void send(HttpRequest request, Completion completion) override;

    /// Why the module could not be loaded; empty before the first request and after a load.
    const std::string& loadFailure() const { return loadFailure_; }

    /// The module's places for a program at `programFolder`: beside it (a build tree), then
    /// `installedRelative` from it (an installed program: bin/ → lib/.../trevlin/).
    static std::vector<std::filesystem::path>
    candidatesFor(const std::filesystem::path& programFolder,
                  const std::filesystem::path& installedRelative);

private:
    void load();

    std::vector<std::filesystem::path> candidates_;
    QtHttpClientOptions options_;
    MainQueue& queue_;
    bool tried_ = false;
    std::unique_ptr<HttpClient> client_;
    std::string loadFailure_;
};

} // namespace trevlin
