// Launch at login on a freedesktop session: an autostart entry, trevlin.desktop in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart, by default ~/.config/autostart), that starts
// the program with "--autostart" so that such a launch is recognised and stays silent. It is the
// one writer of that entry: the preferences' launch-at-login switch goes through it too.
#pragma once

#include "ui/preferences/LoginItem.h"

#include <filesystem>
#include <optional>
#include <string>

namespace trevlin::ui {

class LaunchAtLogin final : public LoginItem {
public:
    static constexpr const char* fileName = "trevlin.desktop";
    static constexpr const char* autostartFlag = "--autostart";

    /// `folder`: the autostart folder; `executable`: the absolute path of the program. Either
    /// may be empty when unknown: the entry then reads as off and cannot be turned on.
    LaunchAtLogin(std::filesystem::path folder, std::string executable);

    /// The user's autostart folder from the environment; nothing when neither XDG_CONFIG_HOME
    /// nor HOME is an absolute path.
    static std::optional<std::filesystem::path> standardFolder();
    /// For this program (its own executable) in the user's autostart folder; a folder or path
    /// that cannot be determined is left empty.
    static LaunchAtLogin forThisProgram();

    const std::filesystem::path& entryPath() const { return entry_; }

    /// Whether an entry of ours (its Exec starts the program with the autostart flag) is there
    /// and not switched off (Hidden=true, or X-GNOME-Autostart-enabled=false, which some
    /// settings tools write instead of deleting it). Only the [Desktop Entry] group counts.
    bool isEnabled() const override;

    /// Writes (atomically) or removes the entry. Nothing on success; otherwise a sentence that
    /// says why, for the user, and nothing has changed.
    Failure setEnabled(bool enabled) override;

    /// The entry's text for a program at `executable`; nothing when the path cannot be written
    /// into an entry safely (it is not absolute, or holds a control character).
    static std::optional<std::string> entryText(const std::string& executable);

private:
    std::filesystem::path folder_;
    std::filesystem::path entry_;
    std::string executable_;
};

} // namespace trevlin::ui
