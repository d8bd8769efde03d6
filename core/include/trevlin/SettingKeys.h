// Typed preference keys: every setting's name, value type, default and stored form. Reading yields
// the default when nothing is stored or the stored object has the wrong kind; list elements and
// dictionary entries that do not decode are dropped one by one, keeping the rest in order.
// Writing an absent optional value removes the key, except for a key declared to store its
// absence explicitly (the search shortcut).
#pragma once

#include "trevlin/DefaultsDomain.h"
#include "trevlin/FastSearchChoice.h"
#include "trevlin/LegacyMigration.h"
#include "trevlin/PropertyValue.h"
#include "trevlin/SettingValues.h"
#include "trevlin/Shortcut.h"
#include "trevlin/SwitcherConfig.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace trevlin {

// How a value of type T is stored: decode gives nothing for an object of the wrong kind.
template <typename T>
struct SettingCodec;

#define TREVLIN_SETTING_CODEC(...)                                                                 \
    template <>                                                                                    \
    struct SettingCodec<__VA_ARGS__> {                                                             \
        static std::optional<__VA_ARGS__> decode(const PropertyValue& stored);                     \
        static PropertyValue encode(const __VA_ARGS__& value);                                     \
    }

// Boolean; a Boolean only.
TREVLIN_SETTING_CODEC(bool);
// Integer; also an integral real that fits.
TREVLIN_SETTING_CODEC(std::int64_t);
// Number, integer or real.
TREVLIN_SETTING_CODEC(double);
// Date.
TREVLIN_SETTING_CODEC(PropertyValue::Date);
// Raw texts.
TREVLIN_SETTING_CODEC(Theme);
TREVLIN_SETTING_CODEC(TextSize);
TREVLIN_SETTING_CODEC(PanelScreen);
// Array of raw texts (written in case order); unknown texts are dropped.
TREVLIN_SETTING_CODEC(FastSearchKeys);
// Dictionary of texts; entries that are not texts are dropped.
TREVLIN_SETTING_CODEC(std::map<std::string, std::string>);
// JSON text of the shortcut.
TREVLIN_SETTING_CODEC(Shortcut);
// Array of texts, each one config's JSON; elements that do not decode are dropped.
TREVLIN_SETTING_CODEC(std::vector<SwitcherConfig>);
// Dictionary whose values are each one choice's JSON; entries that do not decode are dropped.
TREVLIN_SETTING_CODEC(std::map<std::string, FastSearchChoice>);

#undef TREVLIN_SETTING_CODEC

namespace detail {
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
} // namespace detail

// How a key of optional type stores the absent value.
enum class AbsentValue {
    // The key is removed, so it reads as its default again.
    removesKey,
    // The text "null" (the JSON text of nothing) is stored. For a key whose default is a value,
    // so that "turned off" stays distinct from "never set". A reader that does not know this
    // form sees text that does not decode and falls back to the default, as with any damage.
    storedAsNull,
};

// A key of type T. For T = std::optional<U>, an absent value is stored as `absent` says.
template <typename T>
class SettingKey {
public:
    constexpr SettingKey(std::string_view name, T (*makeDefault)(),
                         AbsentValue absent = AbsentValue::removesKey)
        : name_(name), makeDefault_(makeDefault), absent_(absent) {}

    constexpr std::string_view name() const { return name_; }
    T defaultValue() const { return makeDefault_(); }

    // The value of a stored object (or of none).
    T decode(const PropertyValue* stored) const {
        if (stored) {
            if constexpr (detail::IsOptional<T>::value) {
                if (absent_ == AbsentValue::storedAsNull) {
                    if (const std::string* text = stored->text(); text && *text == nullText)
                        return T();
                }
                if (auto value = SettingCodec<typename T::value_type>::decode(*stored))
                    return T(std::move(*value));
            } else {
                if (auto value = SettingCodec<T>::decode(*stored)) return std::move(*value);
            }
        }
        return defaultValue();
    }

    T read(const DefaultsDomain& domain) const {
        const auto stored = domain.read(name_);
        return decode(stored ? &*stored : nullptr);
    }

    // Reads from a snapshot of a whole domain (DefaultsDomain::readAll).
    T read(const PropertyValue::Dictionary& contents) const {
        const auto found = contents.find(name_);
        return decode(found == contents.end() ? nullptr : &found->second);
    }

    // Adds the change that stores `value` to a batch.
    void addTo(DefaultsChanges& changes, const T& value) const {
        if constexpr (detail::IsOptional<T>::value) {
            if (!value) {
                if (absent_ == AbsentValue::storedAsNull)
                    changes.writes.insert_or_assign(std::string(name_), std::string(nullText));
                else
                    changes.removals.emplace_back(name_);
                return;
            }
            changes.writes.insert_or_assign(std::string(name_),
                                            SettingCodec<typename T::value_type>::encode(*value));
        } else {
            changes.writes.insert_or_assign(std::string(name_), SettingCodec<T>::encode(value));
        }
    }

    bool write(DefaultsDomain& domain, const T& value) const {
        DefaultsChanges changes;
        addTo(changes, value);
        return domain.apply(std::move(changes));
    }

    // Removes the stored value, so the key reads as its default again.
    bool remove(DefaultsDomain& domain) const { return domain.remove(std::string(name_)); }

private:
    static constexpr std::string_view nullText = "null";

    std::string_view name_;
    T (*makeDefault_)();
    AbsentValue absent_;
};

namespace SettingKeys {

inline constexpr SettingKey<std::vector<SwitcherConfig>> switchers{
    "switchers", [] { return SwitcherConfig::standard(); }};
inline constexpr SettingKey<bool> showPanelAfterDelay{"showPanelAfterDelay", [] { return true; }};
inline constexpr SettingKey<bool> typeToSearch{"typeToSearch", [] { return true; }};
// Turned off is stored as "null"; only a key never set (or removed) means Control-Space.
inline constexpr SettingKey<std::optional<Shortcut>> searchShortcut{
    "searchShortcut",
    [] {
        return std::optional<Shortcut>(Shortcut{49, Modifiers::control});
    },
    AbsentValue::storedAsNull};
inline constexpr SettingKey<FastSearchKeys> fastSearchKeys{
    "fastSearchKeys", [] { return FastSearchKeys{FastSearchKey::function}; }};
inline constexpr SettingKey<std::map<std::string, FastSearchChoice>> fastSearchWindowChoices{
    "fastSearchWindowChoices", [] { return std::map<std::string, FastSearchChoice>{}; }};
inline constexpr SettingKey<std::map<std::string, std::string>> fastSearchLabels{
    "fastSearchLabels", [] { return std::map<std::string, std::string>{}; }};
inline constexpr SettingKey<bool> searchAllowMismatch{"searchAllowMismatch", [] { return true; }};
inline constexpr SettingKey<bool> searchShowWindowless{"searchShowWindowless",
                                                       [] { return false; }};
inline constexpr SettingKey<bool> numberWithOption{"numberWithOption", [] { return false; }};
inline constexpr SettingKey<bool> numberWithControl{"numberWithControl", [] { return false; }};
inline constexpr SettingKey<bool> numberWithCommand{"numberWithCommand", [] { return false; }};
inline constexpr SettingKey<Theme> theme{"theme", [] { return Theme::dark; }};
inline constexpr SettingKey<TextSize> textSize{"textSize", [] { return TextSize::medium; }};
inline constexpr SettingKey<double> panelWidth{"panelWidth", [] { return 620.0; }};
inline constexpr SettingKey<PanelScreen> panelScreen{"panelScreen",
                                                     [] { return PanelScreen::active; }};
inline constexpr SettingKey<bool> hoverSelects{"hoverSelects", [] { return true; }};
inline constexpr SettingKey<bool> scrollSelects{"scrollSelects", [] { return true; }};
inline constexpr SettingKey<bool> showMenuBarIcon{"showMenuBarIcon", [] { return true; }};
inline constexpr SettingKey<std::optional<PropertyValue::Date>> updateLastCheck{
    "updateLastCheck", [] { return std::optional<PropertyValue::Date>(); }};
inline constexpr SettingKey<std::optional<std::int64_t>> updateSkippedBuild{
    "updateSkippedBuild", [] { return std::optional<std::int64_t>(); }};

// Plain keys, read or written without a declared type of their own.
// Set to true once the former identity's preferences were merged.
inline constexpr std::string_view didMigrateFromPilvoDefaults = LegacyIdentity::defaultsMigratedKey;
// Retired; removed from the domain at every start-up.
inline constexpr std::string_view reopenOpensNothing = "reopenOpensNothing";
// When true, every tracker snapshot also writes the window diagnostics dump.
inline constexpr SettingKey<bool> debugWindowDump{"debugWindowDump", [] { return false; }};

} // namespace SettingKeys

} // namespace trevlin
