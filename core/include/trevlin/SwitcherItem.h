// One row candidate of a switcher: a switchable window, or a running app that has no switchable
// window ("windowless" entry). Plain value type; `id` is derived from the window number or pid.
#pragma once

#include "trevlin/HashCombine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace trevlin {

class SwitcherItem {
public:
    // Every field except `id`, by name, so that call sites read well and may leave out the
    // fields that default (windowID and number absent, flags false, stamps 0):
    //   SwitcherItem({.windowID = 4711, .pid = 523, .appID = "com.example", .lastUsed = 9})
    // Every member has a default initializer, so leaving one out is warning-free.
    struct Fields {
        std::optional<std::uint32_t> windowID{};
        std::int32_t pid = 0;
        std::string appID{};
        std::string appName{};
        std::string title{};
        bool isMinimized = false;
        bool isAppHidden = false;
        bool isOnVisibleSpace = true;
        bool isActiveApp = false;
        std::int64_t lastUsed = 0;
        std::int64_t appOrder = 0;
        std::int64_t order = 0;
        std::optional<int> number{};
    };

    explicit SwitcherItem(Fields fields);

    // Every field except `id`, in declaration order.
    SwitcherItem(std::optional<std::uint32_t> windowID, std::int32_t pid, std::string appID,
                 std::string appName, std::string title, bool isMinimized, bool isAppHidden,
                 bool isOnVisibleSpace, bool isActiveApp, std::int64_t lastUsed,
                 std::int64_t appOrder, std::int64_t order,
                 std::optional<int> number = std::nullopt);

    // Row identity: "w" + window number for a window (w4711), "a" + pid for a windowless entry
    // (a523). Derived at construction from windowID and pid, which is why those two are not
    // meant to be reassigned; build a new item instead.
    const std::string& id() const { return id_; }

    // Window-server number; absent for a windowless entry.
    std::optional<std::uint32_t> windowID;
    std::int32_t pid = 0;
    std::string appID;   // AppIdentity::key of the owning app; may be empty
    std::string appName; // localized app name; "" when the app reports none
    std::string title;   // window title; "" for a windowless entry
    bool isMinimized = false;
    bool isAppHidden = false;
    // On a Space shown on some display, or on no Space at all; always true when windowless.
    bool isOnVisibleSpace = true;
    bool isActiveApp = false;
    std::int64_t lastUsed = 0; // tracker clock stamp of last use: larger is more recent
    std::int64_t appOrder = 0; // tracker clock stamp when the app was first tracked
    std::int64_t order = 0;    // tracker clock stamp when the window was first seen; 0 windowless
    std::optional<int> number; // number-shortcut digit 1–9 or 0, when it has one

    bool isWindowless() const { return !windowID.has_value(); }
    // Activating a windowless entry asks its app to reopen a window.
    bool reopensOnActivate() const { return isWindowless(); }

    // All fields, `id` and `number` included.
    friend bool operator==(const SwitcherItem&, const SwitcherItem&) = default;

    // All fields in declaration order; an absent optional mixes in a 0 marker, a present one a 1
    // marker and then its value.
    std::size_t hashValue() const;

private:
    std::string id_;
};

} // namespace trevlin

template <>
struct std::hash<trevlin::SwitcherItem> {
    std::size_t operator()(const trevlin::SwitcherItem& item) const noexcept {
        return item.hashValue();
    }
};
