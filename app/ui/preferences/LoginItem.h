// LoginItem: starting Trevlin when the user logs in. On the Linux desktop this is an XDG
// autostart entry, $XDG_CONFIG_HOME/autostart/trevlin.desktop (by default in ~/.config); the
// entry itself is the only record, nothing goes into the preferences.
#pragma once

#include <filesystem>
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

/// The autostart entry. The program starts with `launchArgument`, so a start at login can be
/// told from a start by the user and stay silent.
class AutostartEntry final : public LoginItem {
public:
    static constexpr const char* fileName = "trevlin.desktop";
    static constexpr const char* launchArgument = "--autostart";

    /// `folder` is the autostart folder; `program` the absolute path of the program to start.
    AutostartEntry(std::filesystem::path folder, std::filesystem::path program);

    /// $XDG_CONFIG_HOME/autostart when that is an absolute path, else $HOME/.config/autostart;
    /// nothing without either.
    static std::optional<std::filesystem::path> standardFolder();

    /// Enabled when the entry exists and is not switched off ("Hidden=true" or
    /// "X-GNOME-Autostart-enabled=false", as desktops record a disabled entry).
    bool isEnabled() const override;
    Failure setEnabled(bool enabled) override;

    std::filesystem::path file() const { return folder_ / fileName; }

    /// The entry's text.
    std::string contents() const;
    /// `path` quoted for an Exec line of a desktop entry: in double quotes, with '"', '`', '$'
    /// and '\' escaped by a backslash and '%' doubled, so no path can add arguments or fields.
    static std::string quotedExec(const std::string& path);

private:
    std::filesystem::path folder_;
    std::filesystem::path program_;
};

} // namespace trevlin::ui
