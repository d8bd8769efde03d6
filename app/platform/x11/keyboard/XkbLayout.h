// The user's real keyboard layout through xkbcommon: what a key types (with the layout group in
// use right now, so German, French or Russian layouts type their own letters), and which keys
// are modifiers. Read from the X server's keyboard description and followed as it changes.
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

    xcb_connection_t* connection_;
    xkb_context* context_;
    std::int32_t deviceId_;
    std::uint8_t firstEvent_;
    mutable std::mutex mutex_;
    xkb_keymap* keymap_ = nullptr;
    std::uint32_t group_ = 0;
};

} // namespace trevlin::x11
