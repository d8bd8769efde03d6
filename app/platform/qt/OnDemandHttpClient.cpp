// The module stays loaded once it is: Qt Network keeps threads and global state that must not
// lose their code under them.
#include "platform/qt/OnDemandHttpClient.h"

#include <dlfcn.h>
#include <system_error>

namespace trevlin {

OnDemandHttpClient::OnDemandHttpClient(std::vector<std::filesystem::path> candidates,
                                       QtHttpClientOptions options, MainQueue& queue)
    : candidates_(std::move(candidates)), options_(std::move(options)), queue_(queue) {}

OnDemandHttpClient::~OnDemandHttpClient() = default;

std::vector<std::filesystem::path>
OnDemandHttpClient::candidatesFor(const std::filesystem::path& programFolder,
                                  const std::filesystem::path& installedRelative) {
    return {programFolder / httpsModuleFileName,
            (programFolder / installedRelative / httpsModuleFileName).lexically_normal()};
}

void OnDemandHttpClient::load() {
    tried_ = true;
    std::string reasons;
    for (const std::filesystem::path& candidate : candidates_) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate, error)) continue;
        // Local: the module's own copies of our code never stand in for the program's.
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = ::dlerror();
            reasons += std::string(reasons.empty() ? "" : "; ") + (why ? why : candidate.string());
            continue;
        }
        auto entry = reinterpret_cast<HttpsModuleEntry>(::dlsym(module, httpsModuleEntryPoint));
        if (!entry) {
            reasons += std::string(reasons.empty() ? "" : "; ") + candidate.string() +
                       " has no HTTPS entry point";
            continue;
        }
        client_.reset(entry(options_));
        loadFailure_.clear();
        return;
    }
    loadFailure_ = "HTTPS is not available: " +
                   (reasons.empty() ? std::string("the module ") + httpsModuleFileName +
                                          " is not installed beside the program"
                                    : reasons);
}

void OnDemandHttpClient::send(HttpRequest request, Completion completion) {
    if (!tried_) load();
    if (client_) return client_->send(std::move(request), std::move(completion));
    // Never inside this call, as the port promises.
    queue_.async([completion = std::move(completion), reason = loadFailure_] {
        completion(HttpFailure{HttpError::other, reason});
    });
}

} // namespace trevlin
