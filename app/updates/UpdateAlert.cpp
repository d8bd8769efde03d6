// The update alert's texts and buttons for each prompt.
#include "updates/UpdateAlert.h"

namespace trevlin {

UpdateAlert UpdateAlert::of(const UpdatePrompt& prompt, std::string_view currentVersion) {
    UpdateAlert alert{prompt, prompt.message(currentVersion), {}};
    if (prompt.kind == UpdatePrompt::Kind::available) {
        alert.buttons = {std::string(download), std::string(later)};
        if (prompt.offerSkip) alert.buttons.emplace_back(skipThisVersion);
    } else {
        alert.buttons = {std::string(ok)};
    }
    return alert;
}

} // namespace trevlin
