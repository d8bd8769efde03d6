// A remembered Fast Search choice: finding it again among live items, and its JSON form.
#include "trevlin/FastSearchChoice.h"

#include "JsonRead.h"
#include "trevlin/HashCombine.h"
#include "trevlin/TextCompare.h"

#include <nlohmann/json.hpp>

namespace trevlin {

// Only items whose appID canonically equals this choice's are considered. Preference goes to the
// item with the remembered window ID, then the most recently used item with the same title, then
// the most recently used item of the app. For example, with no window match and two "Notes" items
// used at 5 and 9, the one used at 9 wins.
std::optional<SwitcherItem> FastSearchChoice::resolve(std::span<const SwitcherItem> items) const {
    // An empty appID resolves to nothing, so it never matches items that also have an empty app.
    if (appID.empty()) return std::nullopt;

    // One pass gathers the three candidates in order of preference; each keeps the first of
    // equal ones because only a strictly larger stamp replaces it.
    const SwitcherItem* byWindow = nullptr;
    const SwitcherItem* byTitle = nullptr;
    const SwitcherItem* newest = nullptr;
    for (const SwitcherItem& item : items) {
        if (!canonicallyEqual(item.appID, appID)) continue;
        // Window IDs are compared only when the choice has one, and the first matching item is
        // kept.
        if (windowID && byWindow == nullptr && item.windowID == windowID) byWindow = &item;
        if ((byTitle == nullptr || item.lastUsed > byTitle->lastUsed) &&
            canonicallyEqual(item.title, title))
            byTitle = &item;
        if (newest == nullptr || item.lastUsed > newest->lastUsed) newest = &item;
    }
    if (byWindow) return *byWindow;
    if (byTitle) return *byTitle;
    if (newest) return *newest;
    return std::nullopt;
}

// The windowID member is written only when present; fromJson reads its absence back as nullopt.
nlohmann::json FastSearchChoice::toJson() const {
    nlohmann::json json = {{"appID", appID}, {"title", title}};
    if (windowID) json["windowID"] = *windowID;
    return json;
}

std::optional<FastSearchChoice> FastSearchChoice::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto* appIDValue = jsonread::member(json, "appID");
    const auto* titleValue = jsonread::member(json, "title");
    if (appIDValue == nullptr || titleValue == nullptr) return std::nullopt;
    auto appID = jsonread::string(*appIDValue);
    auto title = jsonread::string(*titleValue);
    if (!appID || !title) return std::nullopt;

    FastSearchChoice choice{std::move(*appID), std::nullopt, std::move(*title)};
    if (const auto* windowValue = jsonread::optionalMember(json, "windowID")) {
        // The value is bounded to the 32-bit range, so the cast below cannot truncate. A windowID
        // that is present but unusable rejects the whole choice instead of being dropped.
        auto number = jsonread::unsignedInteger(*windowValue, 0xFFFFFFFFULL);
        if (!number) return std::nullopt;
        choice.windowID = static_cast<std::uint32_t>(*number);
    }
    return choice;
}

std::string FastSearchChoice::toJsonText() const {
    return jsonread::dump(toJson());
}

std::optional<FastSearchChoice> FastSearchChoice::fromJsonText(std::string_view text) {
    auto json = jsonread::parse(text);
    if (!json) return std::nullopt;
    return fromJson(*json);
}

// The strings are compared canonically and the optional window ID exactly; hashValue hashes the
// same parts with canonicalHash, so equal choices hash alike.
bool operator==(const FastSearchChoice& a, const FastSearchChoice& b) {
    return a.windowID == b.windowID && canonicallyEqual(a.appID, b.appID) &&
           canonicallyEqual(a.title, b.title);
}

std::size_t FastSearchChoice::hashValue() const {
    HashCombine h;
    h.addRaw(canonicalHash(appID));
    h.add(windowID);
    h.addRaw(canonicalHash(title));
    return h.value();
}

} // namespace trevlin
