// Typed setting keys and the Settings snapshot: defaults, stored forms, wrong kinds and damaged
// elements.
#include "trevlin/Settings.h"

#include "SettingsTempFolder.h"
#include "trevlin/FileDefaults.h"
#include "trevlin/MemoryDefaults.h"
#include "trevlin/SettingKeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace trevlin {
namespace {

using ::testing::ElementsAre;
using Array = PropertyValue::Array;
using Dictionary = PropertyValue::Dictionary;
namespace keys = SettingKeys;

// The result of fromString is dereferenced with no check, so id must be valid UUID text; the other
// fields differ from the standard switchers, so a decoded config can be told apart from them.
SwitcherConfig config(const char* id, bool enabled = true) {
    return {.id = *Uuid::fromString(id),
            .enabled = enabled,
            .next = Shortcut{48, Modifiers::option},
            .previous = std::nullopt,
            .scope = WindowScope::activeApp,
            .spaces = SpacesOption::visible,
            .minimized = ItemDisplay::atBottom,
            .hidden = ItemDisplay::normal,
            .windowless = ItemDisplay::hidden,
            .onePerApp = true};
}

TEST(SettingsLoad, EmptyDomainGivesEveryDefault) {
    const Settings settings = Settings::load(MemoryDefaults());

    EXPECT_EQ(settings.switchers, SwitcherConfig::standard());
    EXPECT_EQ(settings.switchers.size(), 4u);
    EXPECT_TRUE(settings.showPanelAfterDelay);
    EXPECT_TRUE(settings.typeToSearch);
    EXPECT_EQ(settings.searchShortcut, (Shortcut{49, Modifiers::control}));
    EXPECT_EQ(settings.fastSearchKeys, FastSearchKeys{FastSearchKey::function});
    EXPECT_TRUE(settings.fastSearchChoices.empty());
    EXPECT_TRUE(settings.fastSearchLabels.empty());
    EXPECT_TRUE(settings.searchAllowMismatch);
    EXPECT_FALSE(settings.searchShowWindowless);
    EXPECT_TRUE(settings.numberModifiers.empty());
    EXPECT_EQ(settings.theme, Theme::dark);
    EXPECT_EQ(settings.textSize, TextSize::medium);
    EXPECT_EQ(settings.panelWidth, 620.0);
    EXPECT_EQ(settings.panelScreen, PanelScreen::active);
    EXPECT_TRUE(settings.hoverSelects);
    EXPECT_TRUE(settings.scrollSelects);
    EXPECT_TRUE(settings.showMenuBarIcon);

    // A default-constructed snapshot agrees on everything but the switchers.
    Settings constructed;
    constructed.switchers = SwitcherConfig::standard();
    // The compared snapshots differ only in the switchers field, which is filled in just before.
    EXPECT_EQ(constructed, settings);

    // The update and debug keys are not part of the snapshot and are read one at a time; an absent
    // optional key reads as nullopt.
    EXPECT_EQ(keys::updateLastCheck.read(MemoryDefaults()), std::nullopt);
    EXPECT_EQ(keys::updateSkippedBuild.read(MemoryDefaults()), std::nullopt);
    EXPECT_FALSE(keys::debugWindowDump.read(MemoryDefaults()));
}

TEST(SettingsLoad, StoredObjectsOfTheWrongKindReadAsTheDefault) {
    const Settings defaults = Settings::load(MemoryDefaults());
    const struct {
        const char* key;
        PropertyValue stored;
    } cases[] = {
        {"switchers", "not a list"},
        {"switchers", Dictionary{}},
        {"showPanelAfterDelay", "false"},
        {"typeToSearch", 0},
        {"searchShortcut", Dictionary{{"keyCode", 1}, {"modifiers", 0}}}, // object, not text
        {"searchShortcut", "{not json"},
        {"searchShortcut", R"({"keyCode": 49})"},
        {"fastSearchKeys", "function"},
        {"fastSearchWindowChoices", Array{}},
        {"fastSearchLabels", "x"},
        {"searchAllowMismatch", 1.0},
        {"numberWithOption", "true"},
        {"theme", "Light"},
        {"theme", 2},
        {"textSize", "huge"},
        {"panelWidth", "700"},
        {"panelWidth", true},
        {"panelScreen", Array{"primary"}},
        {"hoverSelects", Dictionary{}},
        {"showMenuBarIcon", PropertyValue::Date{}},
    };
    // Each case stores one bad value under a single key, and the whole snapshot must still equal
    // the defaults, so a bad key neither changes its own field nor affects any other field.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Settings::load(MemoryDefaults({{c.key, c.stored}})), defaults);
    }

    // The date key rejects text, the build key rejects a fractional number, and the flag key
    // rejects text.
    const MemoryDefaults wrong({{"updateLastCheck", "2024-05-01T00:00:00Z"},
                                {"updateSkippedBuild", 41.5},
                                {"debugWindowDump", "yes"}});
    EXPECT_EQ(keys::updateLastCheck.read(wrong), std::nullopt);
    EXPECT_EQ(keys::updateSkippedBuild.read(wrong), std::nullopt);
    EXPECT_FALSE(keys::debugWindowDump.read(wrong));
}

TEST(SettingsLoad, ReadsStoredValuesAcrossNumberKinds) {
    // Unknown names and non-text entries in fastSearchKeys are dropped and duplicates collapse,
    // and the result compares in the order function then rightOption; a label whose value is not
    // text is dropped on its own.
    const Settings settings = Settings::load(MemoryDefaults({
        {"showPanelAfterDelay", false},
        {"theme", "auto"},
        {"textSize", "large"},
        {"panelWidth", 700}, // stored as an integer by an older version
        {"panelScreen", "primary"},
        {"fastSearchKeys", Array{"rightOption", "bogus", 3, "function", "rightOption"}},
        {"fastSearchLabels", Dictionary{{"com.a", "ma"}, {"com.b", 2}}},
    }));
    EXPECT_FALSE(settings.showPanelAfterDelay);
    EXPECT_EQ(settings.theme, Theme::automatic);
    EXPECT_EQ(settings.textSize, TextSize::large);
    // An integer stored for panelWidth reads as the same double.
    EXPECT_EQ(settings.panelWidth, 700.0);
    EXPECT_EQ(settings.panelScreen, PanelScreen::primary);
    EXPECT_EQ(settings.fastSearchKeys,
              (FastSearchKeys{FastSearchKey::function, FastSearchKey::rightOption}));
    EXPECT_EQ(settings.fastSearchLabels, (std::map<std::string, std::string>{{"com.a", "ma"}}));

    // An integral real stored for the build number reads back as the integer 42.
    EXPECT_EQ(keys::updateSkippedBuild.read(MemoryDefaults({{"updateSkippedBuild", 42.0}})), 42);
}

TEST(SettingsLoad, NumberModifiersFollowOptionControlCommand) {
    const struct {
        bool option, control, command;
        std::vector<Modifiers> expected;
    } cases[] = {
        {false, false, false, {}},
        {true, true, true, {Modifiers::option, Modifiers::control, Modifiers::command}},
        {false, true, true, {Modifiers::control, Modifiers::command}},
        {true, false, false, {Modifiers::option}},
        {false, false, true, {Modifiers::command}},
    };
    // Each true flag adds its modifier; the list always comes out in the order option, control,
    // command whichever flags are set, and all false gives an empty list.
    for (const auto& c : cases) {
        const Settings settings =
            Settings::load(MemoryDefaults({{"numberWithOption", c.option},
                                           {"numberWithControl", c.control},
                                           {"numberWithCommand", c.command}}));
        EXPECT_EQ(settings.numberModifiers, c.expected) << c.option << c.control << c.command;
    }
}

TEST(SettingsLoad, DamagedSwitchersAreDroppedOneByOneInOrder) {
    const auto first = config("11111111-1111-1111-1111-111111111111");
    const auto third = config("33333333-3333-3333-3333-333333333333", false);
    // The list holds one JSON text per switcher; the unterminated text, the number 7 and the last
    // text entry are each dropped, while the two valid entries keep their order.
    const Settings settings = Settings::load(MemoryDefaults(
        {{"switchers",
          Array{first.toJsonText(), "{\"id\": \"broken", third.toJsonText(), 7,
                R"({"id":"44444444-4444-4444-4444-444444444444","enabled":true,"scope":"everywhere",
            "spaces":"all","minimized":"normal","hidden":"normal","windowless":"normal"})"}}}));
    EXPECT_THAT(settings.switchers, ElementsAre(first, third));

    // Nothing decodes: the user's list is empty, not the standard one.
    EXPECT_TRUE(Settings::load(MemoryDefaults({{"switchers", Array{"x"}}})).switchers.empty());
}

TEST(SettingsLoad, DamagedFastSearchChoicesAreDroppedOneByOne) {
    const FastSearchChoice kept{"com.apple.Safari", 42u, "Start Page"};
    const FastSearchChoice windowless{"com.apple.Notes", std::nullopt, ""};
    // Choices are a dictionary of JSON text keyed by label; a choice with no window and an empty
    // title is kept, while text missing fields, unparsable text and a dictionary value are each
    // dropped without affecting the others.
    const Settings settings = Settings::load(
        MemoryDefaults({{"fastSearchWindowChoices",
                         Dictionary{{"sa", kept.toJsonText()},
                                    {"no", windowless.toJsonText()},
                                    {"bad", R"({"appID": "x"})"},
                                    {"worse", "]["},
                                    {"object", Dictionary{{"appID", "x"}, {"title", "y"}}}}}}));
    EXPECT_EQ(settings.fastSearchChoices,
              (std::map<std::string, FastSearchChoice>{{"sa", kept}, {"no", windowless}}));
}

TEST(SettingKeysTest, WritesUseTheStoredFormsAndReadBack) {
    MemoryDefaults domain;
    const std::vector<SwitcherConfig> configs{config("11111111-1111-1111-1111-111111111111")};
    const std::map<std::string, FastSearchChoice> choices{{"sa", {"com.a", 7u, "T"}}};
    // The exact equality checks below show that this instant is stored and read back without
    // rounding.
    const auto date = std::chrono::system_clock::now();

    // Each write reports success by returning true.
    ASSERT_TRUE(keys::switchers.write(domain, configs));
    ASSERT_TRUE(keys::searchShortcut.write(domain, Shortcut{50, Modifiers::command}));
    ASSERT_TRUE(keys::fastSearchKeys.write(
        domain, {FastSearchKey::rightOption, FastSearchKey::leftCommand}));
    ASSERT_TRUE(keys::fastSearchWindowChoices.write(domain, choices));
    ASSERT_TRUE(keys::theme.write(domain, Theme::automatic));
    ASSERT_TRUE(keys::panelWidth.write(domain, 640.0));
    ASSERT_TRUE(keys::updateLastCheck.write(domain, date));
    ASSERT_TRUE(keys::updateSkippedBuild.write(domain, 120));

    // readAll exposes the raw stored forms, so the kind of value under each key can be checked.
    const Dictionary stored = domain.readAll();
    ASSERT_NE(stored.at("switchers").array(), nullptr);
    EXPECT_EQ(SwitcherConfig::fromJsonText(*stored.at("switchers").array()->at(0).text()),
              configs[0]);
    const auto shortcut = nlohmann::json::parse(*stored.at("searchShortcut").text());
    // The command modifier is stored as the raw value 1 inside the shortcut's JSON text.
    EXPECT_EQ(shortcut, (nlohmann::json{{"keyCode", 50}, {"modifiers", 1}}));
    // The keys were written as rightOption then leftCommand but are stored as leftCommand then
    // rightOption, so the stored array follows an order of its own rather than the written order.
    EXPECT_EQ(stored.at("fastSearchKeys"), (PropertyValue(Array{"leftCommand", "rightOption"})));
    EXPECT_NE(stored.at("fastSearchWindowChoices").dictionary()->at("sa").text(), nullptr);
    EXPECT_EQ(stored.at("theme"), PropertyValue("auto"));
    // panelWidth is stored as a real, not as an integer.
    EXPECT_NE(stored.at("panelWidth").real(), nullptr);
    EXPECT_EQ(stored.at("updateLastCheck"), PropertyValue(date));
    EXPECT_EQ(stored.at("updateSkippedBuild"), PropertyValue(120));

    EXPECT_EQ(keys::switchers.read(domain), configs);
    EXPECT_EQ(keys::searchShortcut.read(domain), (Shortcut{50, Modifiers::command}));
    EXPECT_EQ(keys::fastSearchWindowChoices.read(domain), choices);
    EXPECT_EQ(keys::updateLastCheck.read(domain), date);
}

TEST(SettingKeysTest, WritingAnAbsentOptionalRemovesTheKey) {
    MemoryDefaults domain({{"updateSkippedBuild", 12}});
    // For this key, writing nullopt removes the entry rather than storing a marker, which leaves
    // the domain empty.
    ASSERT_TRUE(keys::updateSkippedBuild.write(domain, std::nullopt));
    EXPECT_TRUE(domain.readAll().empty());
}

TEST(SettingKeysTest, ASearchShortcutTurnedOffStaysOffWhileANeverSetOneIsControlSpace) {
    MemoryDefaults domain({{"searchShortcut", Shortcut{50, Modifiers::command}.toJsonText()}});
    // Unlike the build key, writing nullopt here stores the text "null", so the key stays present
    // and reads as turned off instead of falling back to the default.
    ASSERT_TRUE(keys::searchShortcut.write(domain, std::nullopt));
    EXPECT_EQ(domain.read("searchShortcut"), PropertyValue("null"));
    EXPECT_EQ(keys::searchShortcut.read(domain), std::nullopt);
    EXPECT_EQ(Settings::load(domain).searchShortcut, std::nullopt);

    // Set again, and then forgotten: the default comes back.
    ASSERT_TRUE(keys::searchShortcut.write(domain, Shortcut{50, Modifiers::command}));
    EXPECT_EQ(keys::searchShortcut.read(domain), (Shortcut{50, Modifiers::command}));
    // remove() deletes the key entirely, and after that a read gives the default shortcut again.
    ASSERT_TRUE(keys::searchShortcut.remove(domain));
    EXPECT_EQ(keys::searchShortcut.read(domain), (Shortcut{49, Modifiers::control}));
}

TEST(SettingsLoad, ReadsAFileWrittenByTheKeys) {
    testing::TempFolder folder;
    auto domain = FileDefaults::open(folder.path(), "app.trevlin.mac");
    // Changes are collected with addTo and written together in a single apply call.
    DefaultsChanges changes;
    keys::switchers.addTo(changes, {config("11111111-1111-1111-1111-111111111111")});
    keys::fastSearchWindowChoices.addTo(changes, {{"sa", {"com.a", 7u, "T"}}});
    keys::numberWithControl.addTo(changes, true);
    keys::panelWidth.addTo(changes, 620.0);
    ASSERT_TRUE(domain->apply(std::move(changes)));

    // A second FileDefaults opened on the same folder and name has to read back from disk what the
    // first one wrote.
    const Settings settings = Settings::load(*FileDefaults::open(folder.path(), "app.trevlin.mac"));
    EXPECT_EQ(settings.switchers.size(), 1u);
    EXPECT_EQ(settings.fastSearchChoices.at("sa").windowID, 7u);
    EXPECT_THAT(settings.numberModifiers, ElementsAre(Modifiers::control));
}

} // namespace
} // namespace trevlin
