// Carrying the former product identity (Pilvo) over to Trevlin: the identity constants and the
// one-time move of the hot-key journal file from the former support folder to the current one.
#pragma once

#include <filesystem>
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

// Moves the hot-key journal from `from` (its former place) to `to` when only the former one
// exists, creating the new folder as needed and removing the former folder once it is empty.
// Any failing step ends the move quietly; steps already done stay done. Never throws.
void migrateJournal(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

} // namespace LegacyMigration

} // namespace trevlin
