// Moving the hot-key journal from the former support folder to the current one.
#include "SettingsTempFolder.h"
#include "trevlin/LegacyMigration.h"

#include <gtest/gtest.h>

namespace trevlin {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// Each test gets a fresh temporary base folder; from and to are the journal's path inside the
// former and the current support folder under it. Both are built from the same identity constants,
// so the tests follow any change to those names.
class JournalMigration : public ::testing::Test {
protected:
    TempFolder base;
    fs::path from = base / std::string(LegacyIdentity::oldAppSupportName) /
                    std::string(LegacyIdentity::journalFileName);
    fs::path to = base / std::string(LegacyIdentity::newAppSupportName) /
                  std::string(LegacyIdentity::journalFileName);
};

// Pins every identity constant. A renamed folder, file or defaults key fails here before migration
// starts looking in, or writing to, a different place.
TEST(LegacyIdentityTest, NamesTheTwoIdentities) {
    EXPECT_EQ(LegacyIdentity::oldBundleID, "local.pilvo.Pilvo");
    EXPECT_EQ(LegacyIdentity::newBundleID, "app.trevlin.mac");
    EXPECT_EQ(LegacyIdentity::oldAppSupportName, "Pilvo");
    EXPECT_EQ(LegacyIdentity::newAppSupportName, "Trevlin");
    EXPECT_EQ(LegacyIdentity::journalFileName, "disabled-hotkeys.json");
    EXPECT_EQ(LegacyIdentity::defaultsMigratedKey, "didMigrateFromPilvoDefaults");
}

TEST_F(JournalMigration, MovesTheJournalAndRemovesTheEmptiedFolder) {
    writeFile(from, R"({"disabled":[1,2]})");

    LegacyMigration::migrateJournal(from, to);

    EXPECT_EQ(readFile(to), R"({"disabled":[1,2]})");
    EXPECT_FALSE(fs::exists(from));
    // The former folder held only the journal, so once the journal has moved the folder is empty
    // and migration deletes it as well.
    EXPECT_FALSE(fs::exists(from.parent_path()));
}

TEST_F(JournalMigration, CreatesMissingParentFolders) {
    // Neither a nor b exists beforehand, so the move succeeds only if migration creates every
    // missing parent of the destination.
    const fs::path deep = base / "a" / "b" / "Trevlin" / "disabled-hotkeys.json";
    writeFile(from, "old");

    LegacyMigration::migrateJournal(from, deep);

    EXPECT_EQ(readFile(deep), "old");
}

TEST_F(JournalMigration, KeepsTheFormerFolderWhenItHoldsOtherFiles) {
    writeFile(from, "old");
    writeFile(from.parent_path() / "other.txt", "keep");

    LegacyMigration::migrateJournal(from, to);

    EXPECT_EQ(readFile(to), "old");
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(readFile(from.parent_path() / "other.txt"), "keep");
}

TEST_F(JournalMigration, LeavesEverythingWhenTheNewJournalExists) {
    writeFile(from, "old");
    // An existing current journal wins: migration neither overwrites it nor deletes the former
    // one.
    writeFile(to, "new");

    LegacyMigration::migrateJournal(from, to);

    EXPECT_EQ(readFile(from), "old");
    EXPECT_EQ(readFile(to), "new");
}

TEST_F(JournalMigration, NeverReplacesADanglingLinkAtTheNewPlace) {
    writeFile(from, "old");
    fs::create_directories(to.parent_path());
    // fs::exists follows links, so it reports false for a link whose target is missing. Migration
    // must still treat this slot as taken and leave both paths alone.
    fs::create_symlink(base / "nowhere", to);

    LegacyMigration::migrateJournal(from, to);

    EXPECT_EQ(readFile(from), "old");
    EXPECT_TRUE(fs::is_symlink(to));
}

TEST_F(JournalMigration, DoesNothingWithoutAFormerJournal) {
    LegacyMigration::migrateJournal(from, to);

    EXPECT_FALSE(fs::exists(to.parent_path()));
}

TEST_F(JournalMigration, FailsQuietlyWhenTheNewFolderCannotBeMade) {
    writeFile(from, "old");
    // A plain file sits at the path where the current support folder must go, so creating that
    // folder fails. Migration swallows the error and the former journal stays in place.
    writeFile(base / "Trevlin", "a file where the folder should be");

    EXPECT_NO_THROW(LegacyMigration::migrateJournal(from, to));

    EXPECT_EQ(readFile(from), "old");
}

} // namespace
} // namespace trevlin
