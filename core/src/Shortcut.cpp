// JSON form of a shortcut.
#include "trevlin/Shortcut.h"

#include "JsonRead.h"

#include <nlohmann/json.hpp>

namespace trevlin {

nlohmann::json Shortcut::toJson() const {
    return nlohmann::json{{"keyCode", keyCode}, {"modifiers", modifiers.rawValue}};
}

// Both members are required and extra ones are ignored; 0xFFFF and 0xFF are the limits passed to
// jsonread::unsignedInteger, matching the 16-bit and 8-bit types the values are then cast to.
std::optional<Shortcut> Shortcut::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto* keyCodeValue = jsonread::member(json, "keyCode");
    const auto* modifiersValue = jsonread::member(json, "modifiers");
    if (keyCodeValue == nullptr || modifiersValue == nullptr) return std::nullopt;
    auto keyCode = jsonread::unsignedInteger(*keyCodeValue, 0xFFFF);
    auto raw = jsonread::unsignedInteger(*modifiersValue, 0xFF);
    if (!keyCode || !raw) return std::nullopt;
    return Shortcut{static_cast<std::uint16_t>(*keyCode),
                    Modifiers(static_cast<std::uint8_t>(*raw))};
}

std::string Shortcut::toJsonText() const {
    return jsonread::dump(toJson());
}

// Text that jsonread::parse rejects gives nullopt, just like a parsed value that fromJson rejects.
std::optional<Shortcut> Shortcut::fromJsonText(std::string_view text) {
    auto json = jsonread::parse(text);
    if (!json) return std::nullopt;
    return fromJson(*json);
}

} // namespace trevlin
