// The U.S. keyboard layout: what each virtual key code types, with and without Shift.
#pragma once

#include "platform/KeyboardLayout.h"

#include <optional>
#include <string_view>
#include <utility>

namespace trevlin::sim {

class UsKeyboardLayout final : public KeyboardLayout {
public:
    std::optional<std::string> text(VirtualKeyCode keyCode, bool shift) override;
    std::optional<std::string> inputMethodFramework() override { return inputMethod; }

    /// The input-method framework the session runs; none by default.
    std::optional<std::string> inputMethod;

    /// The key and Shift state that type one character (the reverse of `text`), so scripts can
    /// type words. Empty for characters the layout cannot type.
    static std::optional<std::pair<VirtualKeyCode, bool>> keyFor(std::string_view character);
};

} // namespace trevlin::sim
