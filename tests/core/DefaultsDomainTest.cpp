// Change observation and the in-memory defaults store.
#include "trevlin/MemoryDefaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace trevlin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The observer reads the key while it is being called, so seen proves the store already holds the
// new value (or no value after a remove) by the time the call comes.
TEST(DefaultsObservationTest, ObserversHearEveryStoredChangeAfterItLands) {
    MemoryDefaults domain;
    std::vector<std::string> heard;
    std::vector<std::optional<PropertyValue>> seen;
    auto observation = domain.observe([&](const std::string& key) {
        heard.push_back(key);
        seen.push_back(domain.read(key));
    });

    domain.write("theme", "light");
    domain.remove("theme");
    // The batch announces a, b and c once each; a is reported once although it is both written and
    // removed.
    domain.apply({{{"a", 1}, {"b", 2}}, {"c", "a"}});

    EXPECT_THAT(heard, ElementsAre("theme", "theme", "a", "b", "c"));
    EXPECT_EQ(seen[0], PropertyValue("light"));
    EXPECT_EQ(seen[1], std::nullopt);
    // A key both removed and written in one batch ends up written.
    EXPECT_EQ(domain.read("a"), PropertyValue(1));
}

// With setFailsWrites on, write and remove report false, leave the stored value unchanged and call
// no observer.
TEST(DefaultsObservationTest, FailedWritesAreNotAnnounced) {
    MemoryDefaults domain({{"kept", true}});
    int calls = 0;
    auto observation = domain.observe([&](const std::string&) { ++calls; });
    domain.setFailsWrites(true);

    EXPECT_FALSE(domain.write("kept", false));
    EXPECT_FALSE(domain.remove("kept"));

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(domain.read("kept"), PropertyValue(true));
}

// Writing x calls b twice, once for x and once for its nested write of again, and writing y calls
// it once more, giving 3. a runs once because it resets its own observation during that first
// call.
TEST(DefaultsObservationTest, EndedObservationsStopAndMayEndFromInsideACall) {
    MemoryDefaults domain;
    int first = 0, second = 0;
    DefaultsObservation a;
    a = domain.observe([&](const std::string&) {
        ++first;
        a.reset(); // unregisters itself while being called
    });
    auto b = domain.observe([&](const std::string&) {
        ++second;
        if (second == 1) domain.write("again", 1); // writing from inside an observer
    });

    domain.write("x", 1);
    domain.write("y", 1);

    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 3);
}

TEST(DefaultsObservationTest, ObservationOutlivingItsDomainIsHarmless) {
    DefaultsObservation kept;
    {
        MemoryDefaults domain;
        kept = domain.observe([](const std::string&) {});
    }
    // Resetting the observation after its domain is destroyed must not crash.
    kept.reset();
    SUCCEED();
}

TEST(MemoryDefaultsStoreTest, SameDomainObjectPerNameAndSnapshotsOfOthers) {
    MemoryDefaultsStore store;
    // domain() hands back the same object for a name, and persistentDomain gives that domain's
    // stored values, or an empty dictionary for an unknown name.
    EXPECT_EQ(store.domain("app.trevlin.mac"), store.domain("app.trevlin.mac"));
    store.domain("local.pilvo.Pilvo")->write("panelWidth", 700);

    EXPECT_EQ(store.persistentDomain("local.pilvo.Pilvo"),
              (PropertyValue::Dictionary{{"panelWidth", 700}}));
    EXPECT_THAT(store.persistentDomain("missing"), IsEmpty());
}

} // namespace
} // namespace trevlin
