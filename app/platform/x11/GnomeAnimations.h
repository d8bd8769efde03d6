// GNOME's "enable-animations" setting (org.gnome.desktop.interface), read without linking GLib:
// one child (a shell in a process group of its own) prints the value and then every change
// (`gsettings get`, then `gsettings monitor`), and its output is read on the main queue as it
// comes. Where the schema
// or gsettings is missing, the child ends at once and the setting stays unknown.
#pragma once

#include "platform/MainQueue.h"

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace trevlin::x11 {

/// "true", "false", "enable-animations: false" (a monitor line) → the value; else nothing.
std::optional<bool> parseEnableAnimationsLine(std::string_view line);

class GnomeAnimations {
public:
    GnomeAnimations() = default;
    ~GnomeAnimations();
    GnomeAnimations(const GnomeAnimations&) = delete;
    GnomeAnimations& operator=(const GnomeAnimations&) = delete;

    /// Starts the child (once); `changed` runs on the main queue with each value it reports.
    void start(MainQueue& queue, std::function<void(bool)> changed);
    /// The last value reported, if any.
    std::optional<bool> value() const { return value_; }

private:
    void readAvailable();
    void stop();

    std::function<void(bool)> changed_;
    Cancellable watch_;
    int fd_ = -1;
    pid_t child_ = -1;
    std::string buffer_;
    std::optional<bool> value_;
    bool started_ = false;
};

} // namespace trevlin::x11
