// Remembering Fast Search choices in the store: one read-modify-write under the store's lock,
// one entry per canonically equivalent text, and app identities of any bytes.
#include "trevlin/FastSearchMemory.h"

#include "SettingsTempFolder.h"
#include "trevlin/AppIdentity.h"
#include "trevlin/FileDefaults.h"
#include "trevlin/MemoryDefaults.h"
#include "trevlin/SettingKeys.h"
#include "trevlin/Settings.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace trevlin {
namespace {

using testing::TempFolder;
namespace keys = SettingKeys;

constexpr std::string_view domainName = "app.trevlin.mac";

// Two threads with separate domain objects each remember 40 distinct texts. If remember did not
// hold the file lock across its whole read-modify-write, one writer's save could overwrite the
// other's and fewer than 80 entries would survive.
TEST(FastSearchMemory, TwoProcessesRememberingAtOnceKeepEveryChoice) {
    TempFolder folder;
    constexpr int perWriter = 40;
    // Each writer has its own domain object, as a second process would: they share only the
    // file and its lock.
    auto writer = [&folder](int id) {
        // Each call opens the same JSON file in the shared temporary folder, because every writer
        // passes the same folder path and domain name.
        auto domain = FileDefaults::open(folder.path(), domainName);
        for (int n = 0; n < perWriter; ++n) {
            // Texts run "w1-0" to "w1-39" and "w2-0" to "w2-39", so the two writers never collide
            // and 2 × 40 = 80 separate entries are expected. Each choice's appID is "app." plus
            // its text, so each text also yields its own label.
            const std::string text = "w" + std::to_string(id) + "-" + std::to_string(n);
            EXPECT_TRUE(FastSearchMemory::remember(
                *domain, text, FastSearchChoice{"app." + text, std::nullopt, text}));
        }
    };
    // Both threads start before either is joined, so their read-modify-write cycles can overlap on
    // the file.
    std::thread first(writer, 1), second(writer, 2);
    first.join();
    second.join();

    // A freshly opened domain reads the file back, so the counts reflect what reached disk rather
    // than either writer's instance.
    const Settings settings = Settings::load(*FileDefaults::open(folder.path(), domainName));
    // Choices and labels must each hold one entry per remembered text: 80 in both maps.
    EXPECT_EQ(settings.fastSearchChoices.size(), 2u * perWriter);
    EXPECT_EQ(settings.fastSearchLabels.size(), 2u * perWriter);
}

TEST(FastSearchMemory, CanonicallyEquivalentTextsShareOneEntryAndTheLatestChoiceWins) {
    MemoryDefaults domain;
    const std::string precomposed = "Caf\xC3\xA9"; // "Café" with U+00E9
    const std::string decomposed = "CAFE\xCC\x81"; // "CAFE" + U+0301
    // The first remember stores under a lowercase composed key. The second spelling differs in
    // both case and composition, yet it must fold to that same key and overwrite the entry.
    ASSERT_TRUE(FastSearchMemory::remember(domain, precomposed, {"app.first", 1u, "One"}));
    ASSERT_TRUE(FastSearchMemory::remember(domain, decomposed, {"app.second", 2u, "Two"}));

    // Reads the raw stored map through the setting key, without going through Settings.
    const auto choices = keys::fastSearchWindowChoices.read(domain);
    ASSERT_EQ(choices.size(), 1u);
    // The key is lowercased and composed, whichever spelling was remembered last.
    EXPECT_EQ(choices.begin()->first, "caf\xC3\xA9"); // stored composed
    // Lookups with either typed spelling resolve to the later choice, so both fold to the stored
    // key.
    for (const std::string& typed : {precomposed, decomposed}) {
        const auto remembered = FastSearch::rememberedChoice(choices, typed);
        ASSERT_TRUE(remembered) << typed;
        EXPECT_EQ(remembered->appID, "app.second") << typed;
    }
    // The labels follow the latest remember: only app.second remains, labelled with the stored
    // composed key.
    EXPECT_EQ(keys::fastSearchLabels.read(domain),
              (FastSearchLabels::Labels{{"app.second", "caf\xC3\xA9"}}));

    // A decomposed key left by an older version is replaced, not kept beside the new one.
    MemoryDefaults older;
    // Seeds the map directly with a lowercase decomposed key, bypassing remember.
    keys::fastSearchWindowChoices.write(older, {{"cafe\xCC\x81", {"app.old", 3u, "Old"}}});
    // Remembering the composed spelling must drop the decomposed key, so exactly one entry remains
    // and it holds the new choice.
    ASSERT_TRUE(FastSearchMemory::remember(older, precomposed, {"app.new", 4u, "New"}));
    const auto replaced = keys::fastSearchWindowChoices.read(older);
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced.begin()->second.appID, "app.new");
}

// The file store refuses strings that are not UTF-8, as FileDefaultsTest shows, yet an app
// identity of this kind must still be written and read back intact.
TEST(FastSearchMemory, AnAppWhoseIdentityIsNotUtf8IsRememberedAndFoundAgain) {
    TempFolder folder;
    // The executable path holds a byte that is not valid UTF-8, so by this test's premise the
    // resulting appID is not UTF-8 either.
    const std::string appID = AppIdentity::key(std::nullopt, "/opt/caf\xE9/tool", "Tool");
    {
        // This domain object is scoped so it is gone before the reload below, which reads through
        // a new instance.
        auto domain = FileDefaults::open(folder.path(), domainName);
        // An ordinary UTF-8 entry is stored alongside, to show that both entries survive together
        // in one file.
        ASSERT_TRUE(FastSearchMemory::remember(*domain, "sa", {"com.example.Other", 1u, "x"}));
        ASSERT_TRUE(FastSearchMemory::remember(*domain, "to", {appID, 7u, "Window"}));
    }
    const Settings settings = Settings::load(*FileDefaults::open(folder.path(), domainName));
    ASSERT_EQ(settings.fastSearchChoices.size(), 2u);
    // The lookup by typed text must return the identity byte for byte as it was given.
    const auto remembered = FastSearch::rememberedChoice(settings.fastSearchChoices, "to");
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->appID, appID);
    // current keeps each label whose text still chooses its app, so both labels remain here.
    EXPECT_EQ(FastSearchLabels::current(settings.fastSearchLabels, settings.fastSearchChoices),
              (FastSearchLabels::Labels{{"com.example.Other", "sa"}, {appID, "to"}}));
}

} // namespace
} // namespace trevlin
