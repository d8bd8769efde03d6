// What the update alert shows and the port that shows it. The checker decides the sentence, the
// buttons and what each button does; the windows of the user interface only present it.
#pragma once

#include "trevlin/UpdateCheck.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trevlin {

struct UpdateAlert {
    /// Button texts.
    static constexpr std::string_view download = "Download";
    static constexpr std::string_view later = "Later";
    static constexpr std::string_view skipThisVersion = "Skip This Version";
    static constexpr std::string_view ok = "OK";

    UpdatePrompt prompt;
    /// The informational text, e.g. "Trevlin 1.3 is available (you have 1.2)."
    std::string message;
    /// In order, the first being the default: "Download", "Later" and, when the prompt offers
    /// skipping, "Skip This Version" for an available update; "OK" for anything else.
    std::vector<std::string> buttons;

    static UpdateAlert of(const UpdatePrompt& prompt, std::string_view currentVersion);

    bool operator==(const UpdateAlert&) const = default;
};

/// Shows the update alert. Implemented by the user interface with a real dialog.
class UpdateAlertPresenter {
public:
    using Answer = std::function<void(std::size_t buttonIndex)>;

    virtual ~UpdateAlertPresenter() = default;

    /// Brings the application to the front (without raising its other windows' apps), shows the
    /// alert in the informational style and, once the user picks a button, calls `answer` on the
    /// main queue with its index in `alert.buttons`. A dialog dismissed without a button (Escape,
    /// the window's close button) answers with the index of "Later" or "OK". `answer` may run
    /// inside this call (a modal dialog) or later.
    virtual void present(const UpdateAlert& alert, Answer answer) = 0;
};

} // namespace trevlin
