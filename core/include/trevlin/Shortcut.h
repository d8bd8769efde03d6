// A keyboard shortcut: one virtual key code with the modifiers that must be held, and its JSON
// form ({"keyCode": number, "modifiers": number}).
#pragma once

#include "trevlin/HashCombine.h"
#include "trevlin/Modifiers.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace trevlin {

struct Shortcut {
    std::uint16_t keyCode = 0;
    Modifiers modifiers{};

    // JSON object form. Both keys are required; "keyCode" must be an integer 0–65535 and
    // "modifiers" an integer 0–255 (the raw value, kept bit for bit); other keys are ignored.
    // Decoding never throws: anything else gives nullopt. Include <nlohmann/json.hpp> to call.
    nlohmann::json toJson() const;
    static std::optional<Shortcut> fromJson(const nlohmann::json& json);

    // The same form as JSON text.
    std::string toJsonText() const;
    static std::optional<Shortcut> fromJsonText(std::string_view text);

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

} // namespace trevlin

template <>
struct std::hash<trevlin::Shortcut> {
    std::size_t operator()(const trevlin::Shortcut& s) const noexcept {
        trevlin::HashCombine h;
        h.add(s.keyCode);
        h.add(s.modifiers);
        return h.value();
    }
};
