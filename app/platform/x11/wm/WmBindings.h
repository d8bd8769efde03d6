// The window manager's own window-switching bindings: the X11 form of the system's symbolic
// hotkeys 1 (Alt-Tab), 2 (Alt-Shift-Tab) and 6 (Alt-grave). Turning one off takes the binding
// out of the window manager's configuration; turning it on puts back exactly what was there.
//
// Before anything changes, what is taken out is recorded in "wm-bindings.json" beside the hotkey
// journal (atomically), so that whoever turns the hotkey on again — this process, the watchdog
// after a crash, a later launch, or "--restore-shortcuts" — can put back the user's own binding
// byte for byte, even when the user edited other parts of the file meanwhile, and even without a
// display (the file is mended; the window manager reads it when it next starts).
//
// Window managers, told apart by the name on `_NET_SUPPORTING_WM_CHECK`: openbox (its rc file,
// named by the `_OB_CONFIG_FILE` root property, then asked to reconfigure), xfwm4 (xfconf) and
// Mutter, GNOME Shell and Metacity (GSettings), see SettingsBindings. A window manager that binds
// nothing Trevlin must release reads as "on" with nothing to do. Putting back follows the record,
// not the window manager running now, so it works without a display.
//
// Thread-safe (the panic chord restores from the input thread).
#pragma once

#include "platform/Identifiers.h"
#include "platform/x11/HotKeyControl.h"
#include "platform/x11/wm/SettingsBindings.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace trevlin::x11 {

class WmBindings final : public HotKeyControl {
public:
    /// `connection` may be null (no display). `recordFolder` is the hotkey journal's folder;
    /// without one nothing is ever turned off. `configHome` is $XDG_CONFIG_HOME (or ~/.config),
    /// where a user copy of a system-wide rc file is made when one is needed.
    WmBindings(xcb_connection_t* connection, std::optional<std::filesystem::path> recordFolder,
               std::filesystem::path configHome);

    /// The name the window manager gives itself (`_NET_WM_NAME` of its check window); empty when
    /// none is found.
    std::string windowManagerName();
    /// Whether the window manager binds the hotkey's chord right now.
    bool bindsNow(SymbolicHotKeyId hotkey);

    bool setSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey, bool enabled) override;
    std::optional<bool> isSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey) override;
    /// Secure Input is the keyboard's business, not the window manager's.
    bool isSecureInputEnabled() override { return false; }
    std::optional<Pid> secureInputHolder() override { return std::nullopt; }

    /// Puts back every recorded binding (the panic chord, "--restore-shortcuts").
    void restoreAll();

    /// Asks the window manager to read its configuration again, for a change it seems to have
    /// missed: openbox drops a reconfigure request that arrives while it is still starting up.
    /// Window managers whose settings apply at once need nothing.
    void reloadWindowManager();

    /// The record's path, when there is a folder for it.
    std::optional<std::filesystem::path> recordPath() const;

private:
    std::optional<std::filesystem::path> openboxConfigFile();
    void reconfigureOpenbox();
    /// The settings backend of the window manager running now; null for openbox and others.
    std::unique_ptr<SettingsBindings> settingsBackend();
    bool disable(SymbolicHotKeyId hotkey);
    bool disableOpenbox(SymbolicHotKeyId hotkey, const std::filesystem::path& recordFile);
    bool disableSettings(SymbolicHotKeyId hotkey, SettingsBindings& backend,
                         const std::filesystem::path& recordFile);
    bool enable(SymbolicHotKeyId hotkey);
    bool enableOpenbox(SymbolicHotKeyId hotkey, const std::filesystem::path& recordFile);
    bool enableSettings(SymbolicHotKeyId hotkey, SettingsBindings& backend,
                        const std::filesystem::path& recordFile);

    xcb_connection_t* connection_;
    std::optional<std::filesystem::path> recordFolder_;
    std::filesystem::path configHome_;
    std::recursive_mutex mutex_;
};

} // namespace trevlin::x11
