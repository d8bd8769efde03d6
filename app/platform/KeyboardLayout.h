// Keyboard-layout port: what a key types on the current layout.
#pragma once

#include "platform/Identifiers.h"

#include <optional>
#include <string>

namespace trevlin {

class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    /// The text (UTF-8) a key-down of `keyCode` produces, with Shift alone held or with no
    /// modifier, as the layout gives it: control characters (Return "\r", Escape "\x1b") and
    /// the private-use function-key characters (U+F700 to U+F8FF) included. Empty when the key
    /// produces nothing.
    virtual std::optional<std::string> text(VirtualKeyCode keyCode, bool shift) = 0;
    /// The input-method framework running in the session ("ibus", "fcitx"), which switches input
    /// methods with Control-Space; empty when there is none (and on platforms without them).
    virtual std::optional<std::string> inputMethodFramework() { return std::nullopt; }
};

} // namespace trevlin
