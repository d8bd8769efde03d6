// Secure Input: who holds it, and the notice that tells the user why typed keys do not arrive.
#pragma once

#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <optional>
#include <string>
#include <string_view>

namespace trevlin {

namespace SecureInput {

/// The localized name of the app holding Secure Input; absent when the session does not say,
/// the process identifier is not above 0, or the app or its name cannot be found.
std::optional<std::string> holderName(WindowServer& windowServer, Workspace& workspace);

} // namespace SecureInput

namespace SecureInputNotice {

/// "<holder> is blocking typing (Secure Input)", or "Secure Input is blocking typing" without a
/// (non-empty) holder name.
std::string message(const std::optional<std::string>& holder);

} // namespace SecureInputNotice

} // namespace trevlin
