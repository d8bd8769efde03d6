// Merging the former identity's preferences into Trevlin's domain at start-up.
#include "SettingsTempFolder.h"
#include "trevlin/FileDefaults.h"
#include "trevlin/LegacyMigration.h"
#include "trevlin/MemoryDefaults.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trevlin {
namespace {

using Dictionary = PropertyValue::Dictionary;
constexpr std::string_view flag = LegacyIdentity::defaultsMigratedKey;

TEST(MergeDefaults, Cases) {
    const struct {
        const char* name;
        Dictionary old, current, expected;
    } cases[] = {
        {"nothing anywhere", {}, {}, {{"didMigrateFromPilvoDefaults", true}}},
        {"current value wins, former-only key copied",
         {{"panelWidth", 700}, {"theme", "light"}},
         {{"panelWidth", 500}},
         {{"panelWidth", 500}, {"theme", "light"}, {"didMigrateFromPilvoDefaults", true}}},
        {"already migrated: former keys ignored",
         {{"theme", "light"}},
         {{"didMigrateFromPilvoDefaults", true}},
         {{"didMigrateFromPilvoDefaults", true}}},
        {"flag false or not a Boolean: merge runs",
         {{"theme", "light"}},
         {{"didMigrateFromPilvoDefaults", 1}},
         {{"theme", "light"}, {"didMigrateFromPilvoDefaults", true}}},
        {"former flag copied over as true",
         {{"didMigrateFromPilvoDefaults", false}},
         {},
         {{"didMigrateFromPilvoDefaults", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LegacyMigration::mergeDefaults(c.old, c.current, flag), c.expected);
    }
}

class DefaultsMigration : public ::testing::Test {
protected:
    MemoryDefaultsStore store;
    std::shared_ptr<MemoryDefaults> own = store.memoryDomain("app.trevlin.mac");
    std::shared_ptr<MemoryDefaults> former = store.memoryDomain("local.pilvo.Pilvo");
};

TEST_F(DefaultsMigration, FirstStartWithoutFormerDomainOnlySetsTheFlag) {
    LegacyMigration::migrateDefaults("app.trevlin.mac", store);
    EXPECT_EQ(own->readAll(), (Dictionary{{"didMigrateFromPilvoDefaults", true}}));
}

TEST_F(DefaultsMigration, CopiesFormerOnlyKeysOnceAndNeverTouchesTheFormerDomain) {
    former->apply({{{"panelWidth", 700}, {"typeToSearch", false}}, {}});
    own->write("panelWidth", 500);

    LegacyMigration::migrateDefaults("app.trevlin.mac", store);
    EXPECT_EQ(own->readAll(), (Dictionary{{"panelWidth", 500},
                                          {"typeToSearch", false},
                                          {"didMigrateFromPilvoDefaults", true}}));

    // Later additions to the former domain are not copied on the next start.
    former->write("theme", "light");
    LegacyMigration::migrateDefaults("app.trevlin.mac", store);
    EXPECT_FALSE(own->read("theme"));
    EXPECT_EQ(former->readAll(),
              (Dictionary{{"panelWidth", 700}, {"typeToSearch", false}, {"theme", "light"}}));
}

TEST_F(DefaultsMigration, NothingHappensUnderTheFormerIdentityOrWithoutOne) {
    former->write("panelWidth", 700);
    LegacyMigration::migrateDefaults("local.pilvo.Pilvo", store);
    LegacyMigration::migrateDefaults(std::nullopt, store);
    LegacyMigration::migrateDefaults("", store);

    EXPECT_EQ(former->readAll(), (Dictionary{{"panelWidth", 700}}));
    EXPECT_TRUE(own->readAll().empty());
}

TEST_F(DefaultsMigration, WritesTheMergeAsOneChange) {
    former->apply({{{"a", 1}, {"b", 2}}, {}});
    std::vector<Dictionary> seen;
    auto observation = own->observe([&](const std::string&) { seen.push_back(own->readAll()); });

    LegacyMigration::migrateDefaults("app.trevlin.mac", store);

    // Every notification already sees the whole merge.
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& contents : seen)
        EXPECT_EQ(contents.size(), 3u);
}

TEST(DefaultsMigrationOnDisk, ReadsTheFormerDomainFileAndWritesTheOwnOne) {
    testing::TempFolder folder;
    testing::writeFile(folder / "local.pilvo.Pilvo.json", R"({"panelWidth": 700.0})");
    FileDefaultsStore store(folder.path());

    LegacyMigration::migrateDefaults("app.trevlin.mac", store);

    EXPECT_EQ(FileDefaults::readDomainFile(folder.path(), "app.trevlin.mac"),
              (Dictionary{{"panelWidth", 700.0}, {"didMigrateFromPilvoDefaults", true}}));
    EXPECT_EQ(testing::readFile(folder / "local.pilvo.Pilvo.json"), R"({"panelWidth": 700.0})");
}

TEST(DefaultsMigrationOnDisk, ADamagedOwnFileIsKeptAsideAndTheFormerDomainIsNotImported) {
    testing::TempFolder folder;
    testing::writeFile(folder / "local.pilvo.Pilvo.json",
                       R"({"panelWidth": 700.0, "theme": "light"})");
    // A hand edit left a trailing comma.
    const std::string damaged = R"({"panelWidth": 500.0, "theme": "auto",})";
    testing::writeFile(folder / "app.trevlin.mac.json", damaged);
    FileDefaultsStore store(folder.path());
    std::vector<std::string> notices;
    store.setNotice([&notices](const std::string& line) { notices.push_back(line); });

    LegacyMigration::migrateDefaults("app.trevlin.mac", store);

    EXPECT_EQ(FileDefaults::readDomainFile(folder.path(), "app.trevlin.mac"),
              (Dictionary{{"didMigrateFromPilvoDefaults", true}}));
    const auto kept = folder / "app.trevlin.mac.json.corrupt";
    EXPECT_EQ(testing::readFile(kept), damaged);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].starts_with("Trevlin: ")) << notices[0];
    EXPECT_NE(notices[0].find(kept.string()), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("does not parse"), std::string::npos) << notices[0];

    // The next start-up finds the flag: still nothing imported.
    LegacyMigration::migrateDefaults("app.trevlin.mac", store);
    EXPECT_EQ(FileDefaults::readDomainFile(folder.path(), "app.trevlin.mac"),
              (Dictionary{{"didMigrateFromPilvoDefaults", true}}));
    EXPECT_EQ(notices.size(), 1u);
}

} // namespace
} // namespace trevlin
