// The user's real keyboard layout through xkbcommon: what a key types (with the layout group in
// use right now, so German, French or Russian layouts type their own letters), and which keys
// are modifiers. Read from the X server's keyboard description and followed as it changes.
// Typing goes through the compose table of the user's locale, so dead keys and the Compose key
// produce the composed character (dead_diaeresis then u types "ü").
//
// Thread-safe: the input thread reads roles and keysyms and reloads the keymap, the main thread
// asks for text.
#pragma once

#include "platform/KeyboardLayout.h"
#include "platform/x11/keyboard/ModifierRoles.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;
struct xkb_compose_table;
struct xkb_compose_state;

namespace trevlin::x11 {

class XkbLayout final : public KeyboardLayout {
public:
    /// Sets up the XKB extension on `connection` and reads the core keyboard's keymap. Null when
    /// the server has no usable XKB.
    static std::unique_ptr<XkbLayout> load(xcb_connection_t* connection);
    ~XkbLayout() override;
    XkbLayout(const XkbLayout&) = delete;
    XkbLayout& operator=(const XkbLayout&) = delete;

    /// Reads the keymap again (the layout or the keyboard changed). False when it failed; the
    /// previous keymap stays then.
    bool reload();
    /// The layout group in use (from the server's XKB state notifications).
    void setGroup(std::uint32_t group);
    std::uint32_t group() const;
    /// The first event code of the XKB extension, to recognise its notifications.
    std::uint8_t firstEvent() const { return firstEvent_; }
    std::int32_t deviceId() const { return deviceId_; }

    std::optional<std::string> text(VirtualKeyCode keyCode, bool shift) override;
    /// What a key-down types in a row of key-downs: the composed text when it completes a compose
    /// sequence, nothing while one is under way or when it breaks one off, else the key's own
    /// text (as `text`).
    std::optional<std::string> type(std::uint8_t xKeycode, bool shift);
    /// Forgets a compose sequence under way (typing starts afresh).
    void resetCompose();
    /// The keysym of a key on the current group, level 1 (no modifier); 0 when none.
    std::uint32_t keysym(std::uint8_t xKeycode) const;
    /// The modifier role of a key on the current group; empty for other keys and for AltGr.
    std::optional<ModifierRole> role(std::uint8_t xKeycode) const;
    /// The X keycode of a keysym on the current group; 0 when no key has it.
    std::uint8_t keycodeOf(std::uint32_t keysym) const;

private:
    XkbLayout(xcb_connection_t* connection, xkb_context* context, std::int32_t deviceId,
              std::uint8_t firstEvent);
    std::uint32_t keysymLocked(std::uint8_t xKeycode) const;
    std::optional<std::string> textLocked(std::uint8_t xKeycode, bool shift, std::uint32_t* keysym);

    xcb_connection_t* connection_;
    xkb_context* context_;
    std::int32_t deviceId_;
    std::uint8_t firstEvent_;
    mutable std::mutex mutex_;
    xkb_keymap* keymap_ = nullptr;
    std::uint32_t group_ = 0;
    xkb_compose_state* compose_ = nullptr; // none when the locale has no compose table
};

} // namespace trevlin::x11
