// The layout over xkbcommon-x11.
#include "platform/x11/keyboard/XkbLayout.h"

#include "platform/x11/keyboard/PositionalKeys.h"

#include <array>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace trevlin::x11 {

namespace {

// The compose table of the user's locale (as the C library would pick it), else the generic
// UTF-8 one, which has the usual dead-key sequences.
xkb_compose_table* composeTable(xkb_context* context) {
    // Takes the locale the way the C library ranks the variables: the first of LC_ALL, LC_CTYPE
    // and LANG that is set and not empty wins, so LC_ALL set to an empty string falls through to
    // LC_CTYPE.
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value && *value) {
            locale = value;
            break;
        }
    // Tries the user's locale first, then the two UTF-8 fallbacks in order; a null entry (no
    // variable set) is skipped, not passed to xkbcommon.
    for (const char* candidate : {locale, "C.UTF-8", "en_US.UTF-8"}) {
        if (!candidate) continue;
        if (xkb_compose_table* table = xkb_compose_table_new_from_locale(
                context, candidate, XKB_COMPOSE_COMPILE_NO_FLAGS))
            return table;
    }
    // No table at all leaves the layout without a compose state, and `type` then answers each
    // key's own text.
    return nullptr;
}

} // namespace

// The order matters: the extension must be set up before the core device can be asked for, and the
// keymap must load for a layout to exist, while a compose table is optional.
std::unique_ptr<XkbLayout> XkbLayout::load(xcb_connection_t* connection) {
    std::uint8_t firstEvent = 0;
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr))
        return nullptr;
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) return nullptr;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) return nullptr;
    // The constructor is private, hence `new`; from here the layout owns the context, so a failed
    // `reload` frees it through the destructor.
    std::unique_ptr<XkbLayout> layout(new XkbLayout(connection, context, device, firstEvent));
    if (!layout->reload()) return nullptr;
    if (xkb_compose_table* table = composeTable(context)) {
        // The compose state keeps its own reference to the table, so the local one is dropped at
        // once.
        layout->compose_ = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
        xkb_compose_table_unref(table);
    }
    return layout;
}

XkbLayout::XkbLayout(xcb_connection_t* connection, xkb_context* context, std::int32_t deviceId,
                     std::uint8_t firstEvent)
    : connection_(connection), context_(context), deviceId_(deviceId), firstEvent_(firstEvent) {}

XkbLayout::~XkbLayout() {
    if (compose_) xkb_compose_state_unref(compose_);
    if (keymap_) xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

// Builds the keymap and reads the group outside the lock (both are round trips to the server),
// then swaps them in together, so a reader sees either the old keymap with its group or the new
// one with its group.
bool XkbLayout::reload() {
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_, connection_, deviceId_,
                                                        XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return false;
    // The group in use comes with the keymap's state.
    std::uint32_t group = 0;
    if (xkb_state* state = xkb_x11_state_new_from_device(keymap, connection_, deviceId_)) {
        // The effective layout folds the base, latched and locked groups into one index; when the
        // state cannot be read the group stays 0.
        group = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_unref(state);
    }
    std::lock_guard lock(mutex_);
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    group_ = group;
    return true;
}

void XkbLayout::setGroup(std::uint32_t group) {
    std::lock_guard lock(mutex_);
    group_ = group;
}

std::uint32_t XkbLayout::group() const {
    std::lock_guard lock(mutex_);
    return group_;
}

// A virtual key with no X keycode types nothing.
std::optional<std::string> XkbLayout::text(VirtualKeyCode keyCode, bool shift) {
    const std::optional<std::uint8_t> x = PositionalKeys::toXKeycode(keyCode);
    if (!x) return std::nullopt;
    std::lock_guard lock(mutex_);
    return textLocked(*x, shift, nullptr);
}

// Builds a fresh state for each call, so the answer ignores the modifiers actually held: only
// Shift, when asked, and the stored group apply. The caller holds `mutex_`.
std::optional<std::string> XkbLayout::textLocked(std::uint8_t xKeycode, bool shift,
                                                 std::uint32_t* keysym) {
    if (!keymap_) return std::nullopt;
    xkb_state* state = xkb_state_new(keymap_);
    if (!state) return std::nullopt;
    xkb_mod_mask_t mods = 0;
    if (shift) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
        // A keymap without a Shift modifier leaves the mask at 0, and the key's unshifted text
        // comes back.
        if (index != XKB_MOD_INVALID) mods = xkb_mod_mask_t{1} << index;
    }
    xkb_state_update_mask(state, mods, 0, 0, 0, 0, group_);
    // The keysym is reported even for a dead key, whose UTF-8 text is empty; `type` feeds it to
    // the compose state.
    if (keysym) *keysym = xkb_state_key_get_one_sym(state, xKeycode);
    std::array<char, 64> buffer{};
    const int length = xkb_state_key_get_utf8(state, xKeycode, buffer.data(), buffer.size());
    xkb_state_unref(state);
    // A dead key types nothing by itself.
    if (length <= 0) return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// For example, dead_diaeresis gives no text but its keysym, the feed is accepted and the status is
// COMPOSING, so nothing; then u completes the sequence and "ü" comes back, and the state is reset.
std::optional<std::string> XkbLayout::type(std::uint8_t xKeycode, bool shift) {
    std::lock_guard lock(mutex_);
    std::uint32_t keysym = 0;
    std::optional<std::string> own = textLocked(xKeycode, shift, &keysym);
    // A key with no keysym, or one the compose table ignores (a modifier, say), types its own text
    // and leaves a sequence under way untouched.
    if (!compose_ || !keysym || xkb_compose_state_feed(compose_, keysym) == XKB_COMPOSE_FEED_IGNORED)
        return own;
    switch (xkb_compose_state_get_status(compose_)) {
    case XKB_COMPOSE_COMPOSING:
        return std::nullopt;
    // The key broke off a sequence: it types nothing itself, and the reset lets the next key start
    // a new one.
    case XKB_COMPOSE_CANCELLED:
        xkb_compose_state_reset(compose_);
        return std::nullopt;
    case XKB_COMPOSE_COMPOSED: {
        std::array<char, 64> buffer{};
        const int length = xkb_compose_state_get_utf8(compose_, buffer.data(), buffer.size());
        // Resets after reading the text, so the next key starts from an empty sequence.
        xkb_compose_state_reset(compose_);
        if (length <= 0) return std::nullopt;
        return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    case XKB_COMPOSE_NOTHING:
    default:
        return own;
    }
}

void XkbLayout::resetCompose() {
    std::lock_guard lock(mutex_);
    if (compose_) xkb_compose_state_reset(compose_);
}

// Level 0 is the key without modifiers. A group beyond the layouts a key has falls back to layout
// 0; for example, group 1 on a key defined for one layout reads layout 0.
std::uint32_t XkbLayout::keysymLocked(std::uint8_t xKeycode) const {
    if (!keymap_) return 0;
    const xkb_keysym_t* syms = nullptr;
    xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_, xKeycode);
    if (layouts == 0) return 0;
    const xkb_layout_index_t layout = group_ < layouts ? group_ : 0;
    const int count = xkb_keymap_key_get_syms_by_level(keymap_, xKeycode, layout, 0, &syms);
    return count > 0 ? syms[0] : 0;
}

std::uint32_t XkbLayout::keysym(std::uint8_t xKeycode) const {
    std::lock_guard lock(mutex_);
    return keysymLocked(xKeycode);
}

std::optional<ModifierRole> XkbLayout::role(std::uint8_t xKeycode) const {
    return ModifierRoles::ofKeysym(keysym(xKeycode));
}

// Scans the keycodes in ascending order and returns the first match, stopping at 255 because the
// result is 8 bits wide.
std::uint8_t XkbLayout::keycodeOf(std::uint32_t wanted) const {
    std::lock_guard lock(mutex_);
    if (!keymap_) return 0;
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_);
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_); code <= last && code < 256; ++code)
        if (keysymLocked(static_cast<std::uint8_t>(code)) == wanted)
            return static_cast<std::uint8_t>(code);
    return 0;
}

} // namespace trevlin::x11
