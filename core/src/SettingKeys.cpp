// Stored forms of the setting value types.
#include "trevlin/SettingKeys.h"

namespace trevlin {

namespace {

// Shared decoding for enum settings stored as raw text: a stored value with no text gives nullopt,
// and otherwise the result is whatever `fromRaw` returns for that text, so a value of the wrong
// kind and an unrecognised name both read as nullopt.
template <typename Enum>
std::optional<Enum> enumFromText(const PropertyValue& stored,
                                 std::optional<Enum> (*fromRaw)(std::string_view)) {
    const std::string* text = stored.text();
    if (!text) return std::nullopt;
    return fromRaw(*text);
}

} // namespace

// The value is read through the pointer accessor, so a null pointer from boolean() gives nullopt
// and nothing is converted from other kinds; encode builds the PropertyValue straight from the
// bool.
std::optional<bool> SettingCodec<bool>::decode(const PropertyValue& stored) {
    if (const bool* value = stored.boolean()) return *value;
    return std::nullopt;
}
PropertyValue SettingCodec<bool>::encode(const bool& value) { return value; }

// The integer and double codecs read the same stored value through different accessors,
// exactInteger and number, so which kinds each accepts is decided by PropertyValue.
std::optional<std::int64_t> SettingCodec<std::int64_t>::decode(const PropertyValue& stored) {
    return stored.exactInteger();
}
PropertyValue SettingCodec<std::int64_t>::encode(const std::int64_t& value) { return value; }

std::optional<double> SettingCodec<double>::decode(const PropertyValue& stored) {
    return stored.number();
}
PropertyValue SettingCodec<double>::encode(const double& value) { return value; }

std::optional<PropertyValue::Date>
SettingCodec<PropertyValue::Date>::decode(const PropertyValue& stored) {
    if (const auto* value = stored.date()) return *value;
    return std::nullopt;
}
PropertyValue SettingCodec<PropertyValue::Date>::encode(const PropertyValue::Date& value) {
    return value;
}

// The captureless lambda converts to the plain function pointer that enumFromText takes; encode
// stores rawValue(value), the text form that decode maps back through themeFromRawValue.
std::optional<Theme> SettingCodec<Theme>::decode(const PropertyValue& stored) {
    return enumFromText<Theme>(stored, [](std::string_view raw) { return themeFromRawValue(raw); });
}
PropertyValue SettingCodec<Theme>::encode(const Theme& value) { return rawValue(value); }

std::optional<TextSize> SettingCodec<TextSize>::decode(const PropertyValue& stored) {
    return enumFromText<TextSize>(stored,
                                  [](std::string_view raw) { return textSizeFromRawValue(raw); });
}
PropertyValue SettingCodec<TextSize>::encode(const TextSize& value) { return rawValue(value); }

std::optional<PanelScreen> SettingCodec<PanelScreen>::decode(const PropertyValue& stored) {
    return enumFromText<PanelScreen>(
        stored, [](std::string_view raw) { return panelScreenFromRawValue(raw); });
}
PropertyValue SettingCodec<PanelScreen>::encode(const PanelScreen& value) {
    return rawValue(value);
}

// Only a non-array gives nullopt; an array whose elements are all unreadable gives an empty key
// collection instead, e.g. a stored [3] decodes to no keys. Elements that are not text, or that
// fastSearchKeyFromRawValue rejects, are skipped one by one.
std::optional<FastSearchKeys> SettingCodec<FastSearchKeys>::decode(const PropertyValue& stored) {
    const auto* elements = stored.array();
    if (!elements) return std::nullopt;
    FastSearchKeys keys;
    for (const auto& element : *elements)
        if (const std::string* text = element.text())
            if (const auto key = fastSearchKeyFromRawValue(*text)) keys.insert(*key);
    return keys;
}
// Each key is written as its raw text, in the order the collection iterates.
PropertyValue SettingCodec<FastSearchKeys>::encode(const FastSearchKeys& value) {
    PropertyValue::Array texts;
    for (const FastSearchKey key : value) texts.emplace_back(rawValue(key));
    return texts;
}

// Entries whose value is not text are dropped and the rest keep their keys, e.g. {"a": "b", "c":
// 1} decodes to {"a": "b"}; only a non-dictionary gives nullopt.
std::optional<std::map<std::string, std::string>>
SettingCodec<std::map<std::string, std::string>>::decode(const PropertyValue& stored) {
    const auto* entries = stored.dictionary();
    if (!entries) return std::nullopt;
    std::map<std::string, std::string> result;
    for (const auto& [key, value] : *entries)
        if (const std::string* text = value.text()) result.emplace(key, *text);
    return result;
}
PropertyValue
SettingCodec<std::map<std::string, std::string>>::encode(const std::map<std::string, std::string>& value) {
    PropertyValue::Dictionary entries;
    for (const auto& [key, text] : value) entries.emplace(key, text);
    return entries;
}

// A shortcut is kept as JSON text inside a text value, not as a nested dictionary; text that
// fromJsonText cannot parse or decode gives nullopt.
std::optional<Shortcut> SettingCodec<Shortcut>::decode(const PropertyValue& stored) {
    const std::string* text = stored.text();
    if (!text) return std::nullopt;
    return Shortcut::fromJsonText(*text);
}
PropertyValue SettingCodec<Shortcut>::encode(const Shortcut& value) { return value.toJsonText(); }

std::optional<std::vector<SwitcherConfig>>
SettingCodec<std::vector<SwitcherConfig>>::decode(const PropertyValue& stored) {
    const auto* elements = stored.array();
    if (!elements) return std::nullopt;
    std::vector<SwitcherConfig> configs;
    // Reserved for every element even though skipped ones leave the final count lower.
    configs.reserve(elements->size());
    // One damaged switcher disappears instead of resetting all of them.
    for (const auto& element : *elements)
        if (const std::string* text = element.text())
            if (auto config = SwitcherConfig::fromJsonText(*text)) configs.push_back(*config);
    return configs;
}
PropertyValue
SettingCodec<std::vector<SwitcherConfig>>::encode(const std::vector<SwitcherConfig>& value) {
    PropertyValue::Array texts;
    texts.reserve(value.size());
    for (const auto& config : value) texts.emplace_back(config.toJsonText());
    return texts;
}

// Same shape as the string map: entries that are not text or whose JSON text fails
// FastSearchChoice::fromJsonText are left out, and each decoded choice is moved out of its
// optional into the map.
std::optional<std::map<std::string, FastSearchChoice>>
SettingCodec<std::map<std::string, FastSearchChoice>>::decode(const PropertyValue& stored) {
    const auto* entries = stored.dictionary();
    if (!entries) return std::nullopt;
    std::map<std::string, FastSearchChoice> choices;
    for (const auto& [key, value] : *entries)
        if (const std::string* text = value.text())
            if (auto choice = FastSearchChoice::fromJsonText(*text))
                choices.emplace(key, std::move(*choice));
    return choices;
}
PropertyValue SettingCodec<std::map<std::string, FastSearchChoice>>::encode(
    const std::map<std::string, FastSearchChoice>& value) {
    PropertyValue::Dictionary entries;
    for (const auto& [key, choice] : value) entries.emplace(key, choice.toJsonText());
    return entries;
}

} // namespace trevlin
