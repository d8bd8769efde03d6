// JSON form of a switcher configuration and the default switchers.
#include "trevlin/SwitcherConfig.h"

#include "JsonRead.h"
#include "trevlin/KeyCode.h"

#include <nlohmann/json.hpp>

namespace trevlin {

namespace {

// A required raw-text member mapped through `fromRaw`; nullopt when missing, not text or not
// one of the raw values.
template <typename Enum, typename FromRaw>
std::optional<Enum> requiredRaw(const nlohmann::json& object, std::string_view key,
                                FromRaw fromRaw) {
    const auto* value = jsonread::member(object, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return fromRaw(value->get_ref<const std::string&>());
}

// An optional shortcut member: missing or null gives "absent" (an engaged outer optional
// holding nullopt); anything that does not decode gives nullopt, failing the config.
std::optional<std::optional<Shortcut>> optionalShortcut(const nlohmann::json& object,
                                                        std::string_view key) {
    const auto* value = jsonread::optionalMember(object, key);
    if (value == nullptr) return std::optional<Shortcut>{};
    auto shortcut = Shortcut::fromJson(*value);
    if (!shortcut) return std::nullopt;
    return std::optional<Shortcut>{*shortcut};
}

} // namespace

// Built once, on the first call: the random ids are drawn then and stay fixed for the rest of the
// process, so every call returns the same ids. Two switchers start enabled,
// Command-Tab/Command-grave over all apps and Command-grave/Shift-Command-grave over the active
// app; the option-key pair starts disabled. Fields not named here keep their member defaults.
const std::vector<SwitcherConfig>& SwitcherConfig::standard() {
    static const std::vector<SwitcherConfig> configs = [] {
        const Shortcut commandTab{KeyCode::tab, Modifiers::command};
        const Shortcut commandGrave{KeyCode::grave, Modifiers::command};
        const Shortcut shiftCommandGrave{KeyCode::grave, {Modifiers::command, Modifiers::shift}};
        const Shortcut optionTab{KeyCode::tab, Modifiers::option};
        const Shortcut optionGrave{KeyCode::grave, Modifiers::option};
        const Shortcut shiftOptionGrave{KeyCode::grave, {Modifiers::option, Modifiers::shift}};
        return std::vector<SwitcherConfig>{
            {.id = Uuid::random(),
             .enabled = true,
             .next = commandTab,
             .previous = commandGrave,
             .scope = WindowScope::allApps},
            {.id = Uuid::random(),
             .enabled = true,
             .next = commandGrave,
             .previous = shiftCommandGrave,
             .scope = WindowScope::activeApp},
            {.id = Uuid::random(),
             .enabled = false,
             .next = optionTab,
             .previous = optionGrave,
             .scope = WindowScope::allApps},
            {.id = Uuid::random(),
             .enabled = false,
             .next = optionGrave,
             .previous = shiftOptionGrave,
             .scope = WindowScope::activeApp},
        };
    }();
    return configs;
}

// Enum fields are written as their raw text, which fromJson reads back through requiredRaw; next
// and previous are left out when absent, and fromJson reads a missing member as an absent
// shortcut.
nlohmann::json SwitcherConfig::toJson() const {
    nlohmann::json json = {
        {"id", id.uuidString()},
        {"enabled", enabled},
        {"scope", rawValue(scope)},
        {"spaces", rawValue(spaces)},
        {"minimized", rawValue(minimized)},
        {"hidden", rawValue(hidden)},
        {"windowless", rawValue(windowless)},
        {"onePerApp", onePerApp},
    };
    if (next) json["next"] = next->toJson();
    if (previous) json["previous"] = previous->toJson();
    return json;
}

// Every member is decoded first and checked together at the end, so any single failure rejects the
// whole config. An id string that Uuid::fromString rejects, or a missing or non-boolean enabled,
// fails it just like a missing scope.
std::optional<SwitcherConfig> SwitcherConfig::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;

    const auto* idValue = jsonread::member(json, "id");
    if (idValue == nullptr || !idValue->is_string()) return std::nullopt;
    auto id = Uuid::fromString(idValue->get_ref<const std::string&>());

    const auto* enabledValue = jsonread::member(json, "enabled");
    auto enabled = enabledValue ? jsonread::boolean(*enabledValue) : std::nullopt;

    auto next = optionalShortcut(json, "next");
    auto previous = optionalShortcut(json, "previous");
    auto scope = requiredRaw<WindowScope>(json, "scope", windowScopeFromRawValue);
    auto spaces = requiredRaw<SpacesOption>(json, "spaces", spacesOptionFromRawValue);
    auto minimized = requiredRaw<ItemDisplay>(json, "minimized", itemDisplayFromRawValue);
    auto hidden = requiredRaw<ItemDisplay>(json, "hidden", itemDisplayFromRawValue);
    auto windowless = requiredRaw<ItemDisplay>(json, "windowless", itemDisplayFromRawValue);

    // Configs stored before one-per-app mode existed have no such key: they list every window.
    std::optional<bool> onePerApp = false;
    // A present onePerApp that jsonread::boolean rejects makes it nullopt and fails the config,
    // unlike a missing one, which keeps false; whether an explicit null counts as missing is
    // decided by optionalMember.
    if (const auto* value = jsonread::optionalMember(json, "onePerApp")) {
        onePerApp = jsonread::boolean(*value);
    }

    if (!id || !enabled || !next || !previous || !scope || !spaces || !minimized || !hidden ||
        !windowless || !onePerApp)
        return std::nullopt;
    return SwitcherConfig{
        .id = *id,
        .enabled = *enabled,
        .next = *next,
        .previous = *previous,
        .scope = *scope,
        .spaces = *spaces,
        .minimized = *minimized,
        .hidden = *hidden,
        .windowless = *windowless,
        .onePerApp = *onePerApp,
    };
}

std::string SwitcherConfig::toJsonText() const {
    return jsonread::dump(toJson());
}

// Parse failure and a rejected object both give nullopt; the settings codec then skips that one
// switcher.
std::optional<SwitcherConfig> SwitcherConfig::fromJsonText(std::string_view text) {
    auto json = jsonread::parse(text);
    if (!json) return std::nullopt;
    return fromJson(*json);
}

} // namespace trevlin
