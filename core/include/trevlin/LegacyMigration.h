// Carrying the former product identity (Pilvo) over to Trevlin: the identity constants, the
// one-time merge of the former preferences into the current domain, and the move of the hot-key
// journal file from the former support folder to the current one.
#pragma once

#include "trevlin/DefaultsDomain.h"
#include "trevlin/PropertyValue.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace trevlin {

// Names of the former identity and the current one.
namespace LegacyIdentity {
inline constexpr std::string_view oldBundleID = "local.pilvo.Pilvo";
inline constexpr std::string_view newBundleID = "app.trevlin.mac";
inline constexpr std::string_view oldAppSupportName = "Pilvo";
inline constexpr std::string_view newAppSupportName = "Trevlin";
inline constexpr std::string_view journalFileName = "disabled-hotkeys.json";
inline constexpr std::string_view defaultsMigratedKey = "didMigrateFromPilvoDefaults";
} // namespace LegacyIdentity

namespace LegacyMigration {

// What the current domain should hold after taking over the former one: `current` unchanged when
// it already holds `flagKey` = true; otherwise `current` plus every key only `old` has, with
// `flagKey` set to true. A key in both keeps its current value.
PropertyValue::Dictionary mergeDefaults(const PropertyValue::Dictionary& old,
                                        const PropertyValue::Dictionary& current,
                                        std::string_view flagKey);

// The start-up migration: unless the program runs without a bundle identifier or under the former
// one, merges the former domain into the running identity's domain and writes the keys the
// running domain lacks (the migrated flag among them) in one change. When the running domain's
// stored form exists but is damaged, nothing is imported: only the flag is written (so the
// damaged form is kept aside and the migration never runs later). The former domain is only
// read. Reports nothing.
void migrateDefaults(std::optional<std::string_view> runningBundleID, DefaultsStore& store);

// Moves the hot-key journal from `from` (its former place) to `to` when only the former one
// exists, creating the new folder as needed and removing the former folder once it is empty.
// Any failing step ends the move quietly; steps already done stay done. Never throws.
void migrateJournal(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

} // namespace LegacyMigration

} // namespace trevlin
