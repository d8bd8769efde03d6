// A remembered Fast Search choice: the app, the window (if any) and the window's title at the
// time of choosing; stored per typed text and found again among the current items even after
// the window's number changed.
#pragma once

#include "trevlin/SwitcherItem.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace trevlin {

struct FastSearchChoice {
    std::string appID{};                     // appID of the chosen item
    std::optional<std::uint32_t> windowID{}; // its window number; absent for a windowless app
    std::string title{};                     // its title when chosen

    // The item this choice stands for among `items`, or nullopt:
    // 1. only items of the same app count (none when appID is empty);
    // 2. the first with the remembered window number, when there is one;
    // 3. else the most recently used with exactly the remembered title;
    // 4. else the app's most recently used item. Ties go to the earlier item.
    // App ids and titles compare under canonical equivalence.
    std::optional<SwitcherItem> resolve(std::span<const SwitcherItem> items) const;

    // JSON object form: "appID" (string), "windowID" (number, left out when absent), "title"
    // (string). Reading requires "appID" and "title" as strings, accepts a missing or null
    // "windowID" (otherwise an integer 0–4294967295) and ignores other keys. Never throws.
    // Include <nlohmann/json.hpp> to call the JSON-object forms.
    nlohmann::json toJson() const;
    static std::optional<FastSearchChoice> fromJson(const nlohmann::json& json);

    // The same form as JSON text. Text that is not well-formed UTF-8 is written with U+FFFD in
    // its place rather than failing.
    std::string toJsonText() const;
    static std::optional<FastSearchChoice> fromJsonText(std::string_view text);

    // All fields; texts compare under canonical equivalence, and hashing agrees with that.
    friend bool operator==(const FastSearchChoice& a, const FastSearchChoice& b);
    std::size_t hashValue() const;
};

} // namespace trevlin

template <>
struct std::hash<trevlin::FastSearchChoice> {
    std::size_t operator()(const trevlin::FastSearchChoice& c) const noexcept {
        return c.hashValue();
    }
};
