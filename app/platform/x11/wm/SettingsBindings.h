// Window managers that keep their key bindings in a settings store rather than a file: xfwm4
// (xfconf, channel "xfce4-keyboard-shortcuts", one property per chord under /xfwm4/custom/) and the
// GNOME ones, Mutter and Metacity (GSettings, schema "org.gnome.desktop.wm.keybindings", one
// string list per action). Both are reached through their own command-line tools, run without a
// shell, so they work with whatever backend the session uses (xfconfd, dconf, a key file).
//
// Releasing a chord is a list of setting changes; WmBindings records them (the exact values
// before) and then applies them, and later restores them.
#pragma once

#include "platform/Identifiers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevlin::x11 {

/// One setting changed to release a chord.
struct SettingChange {
    std::string key;
    /// The value before, exactly as the store gave it; empty when the user had not set it (the
    /// default was in force), so putting it back means resetting it.
    std::optional<std::string> before;
    /// The value written; empty when the setting was removed.
    std::optional<std::string> after;

    friend bool operator==(const SettingChange&, const SettingChange&) = default;
};

class SettingsBindings {
public:
    virtual ~SettingsBindings() = default;
    /// The record's name for the window manager ("xfwm4", "gnome").
    virtual std::string kind() const = 0;
    /// The changes that release the hotkey's chord: none when nothing binds it, empty when the
    /// settings cannot be read.
    virtual std::optional<std::vector<SettingChange>> plan(SymbolicHotKeyId hotkey) = 0;
    virtual bool apply(const SettingChange& change) = 0;
    /// Puts the value before back. A setting the user changed since keeps the user's value (a
    /// list gets the removed bindings back in it).
    virtual bool restore(const SettingChange& change) = 0;
};

/// xfwm4's bindings through `xfconf-query`.
std::unique_ptr<SettingsBindings> xfwm4Bindings();
/// Mutter's and Metacity's bindings through `gsettings`.
std::unique_ptr<SettingsBindings> gnomeBindings();
/// The backend that wrote a record of this kind; null for other kinds.
std::unique_ptr<SettingsBindings> settingsBindingsOfKind(const std::string& kind);

} // namespace trevlin::x11
