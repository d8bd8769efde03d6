// LoginItem: starting Trevlin when the user logs in, as the preferences see it. On the Linux
// desktop it is the XDG autostart entry (ui/LaunchAtLogin.h); the entry itself is the only
// record, nothing goes into the preferences.
#pragma once

#include <optional>
#include <string>

namespace trevlin::ui {

class LoginItem {
public:
    /// The outcome of turning it on or off: empty when done, else why it was refused, in words
    /// for the user.
    using Failure = std::optional<std::string>;

    virtual ~LoginItem() = default;
    /// Whether Trevlin starts at login now.
    virtual bool isEnabled() const = 0;
    virtual Failure setEnabled(bool enabled) = 0;
};

} // namespace trevlin::ui
