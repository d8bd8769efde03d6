// The one-time carry-over of the former identity's files and preferences.
#include "trevlin/LegacyMigration.h"

#include <system_error>

namespace trevlin::LegacyMigration {

namespace fs = std::filesystem;

PropertyValue::Dictionary mergeDefaults(const PropertyValue::Dictionary& old,
                                        const PropertyValue::Dictionary& current,
                                        std::string_view flagKey) {
    if (const auto flag = current.find(flagKey); flag != current.end()) {
        if (const bool* done = flag->second.boolean(); done && *done) return current;
    }
    PropertyValue::Dictionary merged = current;
    for (const auto& [key, value] : old)
        merged.emplace(key, value); // keeps current values
    merged.insert_or_assign(std::string(flagKey), true);
    return merged;
}

void migrateDefaults(std::optional<std::string_view> runningBundleID, DefaultsStore& store) {
    if (!runningBundleID || runningBundleID->empty() ||
        *runningBundleID == LegacyIdentity::oldBundleID)
        return;
    const auto own = store.domain(*runningBundleID);
    if (!own) return;
    // The own settings exist but cannot be read: importing the former product's values would
    // put stale settings over what the user had. Only the flag is written, which keeps the
    // damaged file aside (the store logs where) and ends the migration for good.
    if (own->isDamaged()) {
        own->write(std::string(LegacyIdentity::defaultsMigratedKey), true);
        return;
    }

    const PropertyValue::Dictionary current = own->readAll();
    const PropertyValue::Dictionary merged =
        mergeDefaults(store.persistentDomain(LegacyIdentity::oldBundleID), current,
                      LegacyIdentity::defaultsMigratedKey);

    // One change, so the flag is never stored without the keys it vouches for.
    DefaultsChanges changes;
    for (const auto& [key, value] : merged)
        if (!current.contains(key)) changes.writes.emplace(key, value);
    if (!changes.writes.empty()) own->apply(std::move(changes));
}

void migrateJournal(const fs::path& from, const fs::path& to) noexcept {
    std::error_code error;
    if (!fs::exists(from, error) || error) return;

    // Anything at the new place, even a dangling link, means the journal already moved or was
    // written afresh; the current journal always wins over the former one.
    // An unreadable target status counts as present too: better leave the old file than
    // overwrite something unseen.
    if (fs::symlink_status(to, error).type() != fs::file_type::not_found) return;
    error.clear();

    const fs::path newFolder = to.parent_path();
    if (!newFolder.empty()) {
        fs::create_directories(newFolder, error);
        if (error) return;
    }

    fs::rename(from, to, error);
    if (error) return;

    const fs::path oldFolder = from.parent_path();
    if (oldFolder.empty()) return;
    if (fs::is_empty(oldFolder, error) && !error) fs::remove(oldFolder, error);
}

} // namespace trevlin::LegacyMigration
