// The keyboard half of the WindowServer port on X11: the window manager's own switcher bindings
// (the system's symbolic hotkeys) and the X11 form of Secure Input (another client's keyboard
// grab). The windows backend implements the rest of WindowServer and forwards these four calls,
// so that windows and keyboard stay two separate pieces of the backend.
#pragma once

#include "platform/Identifiers.h"

#include <optional>

namespace trevlin::x11 {

class HotKeyControl {
public:
    virtual ~HotKeyControl() = default;

    virtual bool setSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey, bool enabled) = 0;
    virtual std::optional<bool> isSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey) = 0;
    virtual bool isSecureInputEnabled() = 0;
    virtual std::optional<Pid> secureInputHolder() = 0;
};

/// For a desktop whose window manager binds nothing Trevlin must release: every hotkey reads as
/// on, and turning one off or on succeeds with nothing to do.
class NoHotKeyControl final : public HotKeyControl {
public:
    bool setSymbolicHotKeyEnabled(SymbolicHotKeyId, bool) override { return true; }
    std::optional<bool> isSymbolicHotKeyEnabled(SymbolicHotKeyId) override { return true; }
    bool isSecureInputEnabled() override { return false; }
    std::optional<Pid> secureInputHolder() override { return std::nullopt; }
};

} // namespace trevlin::x11
