// Secure Input holder lookup and notice texts.
#include "keyboard/SecureInput.h"

namespace trevlin {

std::optional<std::string> SecureInput::holderName(WindowServer& windowServer,
                                                   Workspace& workspace) {
    const std::optional<Pid> pid = windowServer.secureInputHolder();
    // A process identifier of 0 or below is treated as no holder and is never looked up.
    if (!pid || *pid <= 0) return std::nullopt;
    const std::optional<RunningApplication> app = workspace.application(*pid);
    if (!app) return std::nullopt;
    return app->localizedName;
}

std::string SecureInputNotice::message(const std::optional<std::string>& holder) {
    // An empty name falls back to the generic wording, so the message never starts with " is".
    if (holder && !holder->empty()) return *holder + " is blocking typing (Secure Input)";
    return "Secure Input is blocking typing";
}

} // namespace trevlin
