// One switcher's configuration: its identity, its pair of shortcuts, which windows it lists and
// where it places minimized windows, windows of hidden apps and windowless apps; with its JSON
// form and the four switchers used when the user has never stored any.
#pragma once

#include "trevlin/HashCombine.h"
#include "trevlin/ItemDisplay.h"
#include "trevlin/Shortcut.h"
#include "trevlin/SpacesOption.h"
#include "trevlin/Uuid.h"
#include "trevlin/WindowScope.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevlin {

// Aggregate: build with designated initializers in declaration order; `next` and `previous`
// may be left out (absent).
struct SwitcherConfig {
    Uuid id{};
    bool enabled = true;
    std::optional<Shortcut> next{};     // starts a switch and moves the selection down
    std::optional<Shortcut> previous{}; // starts a switch moving up; moves up during a switch
    WindowScope scope = WindowScope::allApps;
    SpacesOption spaces = SpacesOption::all;
    ItemDisplay minimized = ItemDisplay::normal;
    ItemDisplay hidden = ItemDisplay::normal;
    ItemDisplay windowless = ItemDisplay::normal;
    bool onePerApp = false; // honoured only with scope allApps

    // The four default switchers (Command-Tab, Command-Grave, Option-Tab, Option-Grave). Their
    // ids are made once per run, the first time this is called, and stay the same afterwards;
    // the next run makes new ones (only stored configs keep their ids). Thread-safe.
    static const std::vector<SwitcherConfig>& standard();

    // JSON object form. Required: "id" (UUID text), "enabled" (bool), "scope", "spaces",
    // "minimized", "hidden", "windowless" (raw texts). Optional: "next", "previous" (Shortcut
    // objects; null counts as absent), "onePerApp" (bool; absent or null is false). A missing
    // required key, a wrong type or an unknown raw text fails the whole config; unknown keys are
    // ignored. Encoding writes "next"/"previous" only when present. Never throws.
    // Include <nlohmann/json.hpp> to call the JSON-object forms.
    nlohmann::json toJson() const;
    static std::optional<SwitcherConfig> fromJson(const nlohmann::json& json);

    // The same form as JSON text.
    std::string toJsonText() const;
    static std::optional<SwitcherConfig> fromJsonText(std::string_view text);

    friend bool operator==(const SwitcherConfig&, const SwitcherConfig&) = default;
};

} // namespace trevlin

template <>
struct std::hash<trevlin::SwitcherConfig> {
    std::size_t operator()(const trevlin::SwitcherConfig& c) const noexcept {
        trevlin::HashCombine h;
        h.add(c.id);
        h.add(c.enabled);
        h.add(c.next);
        h.add(c.previous);
        h.add(c.scope);
        h.add(c.spaces);
        h.add(c.minimized);
        h.add(c.hidden);
        h.add(c.windowless);
        h.add(c.onePerApp);
        return h.value();
    }
};
