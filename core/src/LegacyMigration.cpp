// The one-time carry-over of the former identity's files and preferences.
#include "trevlin/LegacyMigration.h"

#include <system_error>

namespace trevlin::LegacyMigration {

namespace fs = std::filesystem;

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
