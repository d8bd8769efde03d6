/*
 * Checks how SwitcherConfig decodes and encodes JSON, what the four standard switchers contain,
 * and the text form of Uuid. Test data starts from one complete stored config that has no
 * onePerApp key. The helpers change or remove one key of a copy, so each case tests a single rule.
 * Decoding is checked through both the JSON and the text entry points, and encoding through round
 * trips over every enum combination.
 */
#include "trevlin/SwitcherConfig.h"

#include "trevlin/KeyCode.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <unordered_set>

using namespace trevlin;
using nlohmann::json;

namespace {

// Upper-case UUID text, the same form uuidString produces, so the decoded id compares equal to it
// as text.
const char* const kId = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// A complete stored config, before one-per-app mode existed, to vary key by key.
json storedConfig() {
    // The onePerApp key is left out, so the tests cover decoding a config stored before that key
    // existed.
    return json{{"id", kId},
                {"enabled", true},
                {"next", {{"keyCode", 48}, {"modifiers", 1}}},
                {"previous", {{"keyCode", 50}, {"modifiers", 9}}},
                {"scope", "allApps"},
                {"spaces", "visible"},
                {"minimized", "atBottom"},
                {"hidden", "hidden"},
                {"windowless", "normal"}};
}

// base is taken by value, so each case edits its own copy and the stored config stays unchanged.
json with(json base, const std::string& key, json value) {
    base[key] = std::move(value);
    return base;
}

// Erasing a key that is absent leaves the copy unchanged.
json without(json base, const std::string& key) {
    base.erase(key);
    return base;
}

} // namespace

TEST(SwitcherConfig, DecodesAStoredConfig) {
    auto config = SwitcherConfig::fromJson(storedConfig());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->id.uuidString(), kId);
    EXPECT_TRUE(config->enabled);
    EXPECT_EQ(config->next, (Shortcut{48, Modifiers::command}));
    // The stored modifiers 9 decode as shift plus command.
    EXPECT_EQ(config->previous, (Shortcut{50, {Modifiers::shift, Modifiers::command}}));
    EXPECT_EQ(config->scope, WindowScope::allApps);
    EXPECT_EQ(config->spaces, SpacesOption::visible);
    EXPECT_EQ(config->minimized, ItemDisplay::atBottom);
    EXPECT_EQ(config->hidden, ItemDisplay::hidden);
    EXPECT_EQ(config->windowless, ItemDisplay::normal);
    EXPECT_FALSE(config->onePerApp); // stored before the key existed
}

TEST(SwitcherConfig, DecodingRules) {
    struct Case {
        const char* what;
        json input;
        bool decodes;
    };
    const json base = storedConfig();
    // Required keys: id as hyphenated UUID text in either case, enabled as a boolean, and scope,
    // spaces, minimized, hidden and windowless as exact known names. next, previous and onePerApp
    // are optional, and null counts as absent, but a value of the wrong kind still fails; unknown
    // keys are ignored.
    const Case cases[] = {
        {"complete", base, true},
        {"unknown keys are ignored", with(base, "color", "blue"), true},
        {"lower-case id", with(base, "id", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), true},
        {"no next or previous", without(without(base, "next"), "previous"), true},
        {"null next counts as absent", with(base, "next", nullptr), true},
        {"onePerApp true", with(base, "onePerApp", true), true},
        {"onePerApp null", with(base, "onePerApp", nullptr), true},
        {"missing id", without(base, "id"), false},
        {"id not a UUID", with(base, "id", "not-a-uuid"), false},
        {"id braced", with(base, "id", std::string("{") + kId + "}"), false},
        {"id a number", with(base, "id", 12), false},
        {"missing enabled", without(base, "enabled"), false},
        {"enabled as number", with(base, "enabled", 1), false},
        {"enabled as text", with(base, "enabled", "true"), false},
        {"unknown scope", with(base, "scope", "everything"), false},
        {"scope in wrong case", with(base, "scope", "AllApps"), false},
        {"missing scope", without(base, "scope"), false},
        {"unknown spaces", with(base, "spaces", "current"), false},
        {"missing spaces", without(base, "spaces"), false},
        {"unknown minimized", with(base, "minimized", "bottom"), false},
        {"missing hidden", without(base, "hidden"), false},
        {"hidden as number", with(base, "hidden", 2), false},
        {"missing windowless", without(base, "windowless"), false},
        {"onePerApp as text", with(base, "onePerApp", "no"), false},
        {"next not an object", with(base, "next", 48), false},
        {"next without modifiers", with(base, "next", {{"keyCode", 48}}), false},
        {"previous with negative key", with(base, "previous", {{"keyCode", -1}, {"modifiers", 0}}),
         false},
        {"not an object", json::array({base}), false},
        {"null", json(nullptr), false},
    };
    for (const auto& c : cases) {
        // Each case also goes through dump and fromJsonText, so both entry points must agree.
        EXPECT_EQ(SwitcherConfig::fromJson(c.input).has_value(), c.decodes) << c.what;
        EXPECT_EQ(SwitcherConfig::fromJsonText(c.input.dump()).has_value(), c.decodes) << c.what;
    }
}

TEST(SwitcherConfig, MalformedTextDoesNotDecode) {
    // Texts that do not parse give an empty optional.
    for (const char* text : {"", "{", "{\"id\": }", "nul", "\xff\xfe", "[1, 2"}) {
        EXPECT_FALSE(SwitcherConfig::fromJsonText(text)) << text;
    }
}

TEST(SwitcherConfig, EncodingWritesOptionalShortcutsOnlyWhenPresent) {
    // Fields that are not named take their member defaults, and the round trip below shows that
    // those defaults decode back equal.
    SwitcherConfig config{.id = *Uuid::fromString(kId),
                          .enabled = false,
                          .scope = WindowScope::activeApp,
                          .onePerApp = true};
    json encoded = config.toJson();
    // Absent shortcuts leave their keys out rather than writing null.
    EXPECT_FALSE(encoded.contains("next"));
    EXPECT_FALSE(encoded.contains("previous"));
    EXPECT_EQ(encoded["id"], kId);
    EXPECT_EQ(encoded["scope"], "activeApp");
    EXPECT_EQ(encoded["onePerApp"], true);

    auto decoded = SwitcherConfig::fromJsonText(config.toJsonText());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, config);
    EXPECT_FALSE(decoded->next);
    EXPECT_FALSE(decoded->previous);

    config.previous = Shortcut{KeyCode::tab, Modifiers::option};
    EXPECT_TRUE(config.toJson().contains("previous"));
    EXPECT_FALSE(config.toJson().contains("next"));
}

TEST(SwitcherConfig, EveryCombinationRoundTripsThroughText) {
    // Every scope, spaces option and display value is tried with both flag values; the three
    // display fields share one value in each config, and next and onePerApp follow the flag.
    // previous uses the top key code and modifier values, so the ends of both ranges round-trip.
    for (WindowScope scope : allWindowScopes)
        for (SpacesOption spaces : allSpacesOptions)
            for (ItemDisplay display : allItemDisplays)
                for (bool flag : {false, true}) {
                    SwitcherConfig config{
                        .id = Uuid::random(),
                        .enabled = flag,
                        .next = flag ? std::optional<Shortcut>(Shortcut{1, Modifiers(15)})
                                     : std::nullopt,
                        .previous = Shortcut{65535, Modifiers(255)},
                        .scope = scope,
                        .spaces = spaces,
                        .minimized = display,
                        .hidden = display,
                        .windowless = display,
                        .onePerApp = !flag};
                    EXPECT_EQ(SwitcherConfig::fromJsonText(config.toJsonText()), config);
                }
}

TEST(SwitcherConfig, StandardSwitchers) {
    const auto& standard = SwitcherConfig::standard();
    ASSERT_EQ(standard.size(), 4u);
    const Shortcut commandTab{48, Modifiers::command}, commandGrave{50, Modifiers::command},
        shiftCommandGrave{50, {Modifiers::command, Modifiers::shift}},
        optionTab{48, Modifiers::option}, optionGrave{50, Modifiers::option},
        shiftOptionGrave{50, {Modifiers::option, Modifiers::shift}};
    struct Row {
        bool enabled;
        Shortcut next, previous;
        WindowScope scope;
    };
    // The rows in order: the first two are enabled and the last two disabled, each with its own
    // next and previous shortcut; all four share all spaces, normal display and onePerApp off.
    const Row rows[] = {{true, commandTab, commandGrave, WindowScope::allApps},
                        {true, commandGrave, shiftCommandGrave, WindowScope::activeApp},
                        {false, optionTab, optionGrave, WindowScope::allApps},
                        {false, optionGrave, shiftOptionGrave, WindowScope::activeApp}};
    std::unordered_set<Uuid> ids;
    for (std::size_t i = 0; i < 4; ++i) {
        const SwitcherConfig& c = standard[i];
        // The actual id is copied because ids are random and cannot be predicted.
        SwitcherConfig expected{.id = c.id,
                                .enabled = rows[i].enabled,
                                .next = rows[i].next,
                                .previous = rows[i].previous,
                                .scope = rows[i].scope,
                                .spaces = SpacesOption::all,
                                .minimized = ItemDisplay::normal,
                                .hidden = ItemDisplay::normal,
                                .windowless = ItemDisplay::normal,
                                .onePerApp = false};
        EXPECT_EQ(c, expected) << "switcher " << i + 1;
        ids.insert(c.id);
        // version 4, RFC 4122 variant
        EXPECT_EQ(c.id.bytes[6] >> 4, 4);
        // The top two bits of the variant byte are 10, which gives 2.
        EXPECT_EQ(c.id.bytes[8] >> 6, 2);
    }
    // All four ids are distinct.
    EXPECT_EQ(ids.size(), 4u);
    // Made once per run: asking again gives the same ids.
    EXPECT_EQ(SwitcherConfig::standard(), standard);
}

TEST(Uuid, TextFormIsUpperCaseHyphenatedAndParsesBack) {
    // Upper-case hex in groups of 8-4-4-4-12, with version digit 4 and a variant digit from 8 to
    // B.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    for (int i = 0; i < 20; ++i) {
        Uuid u = Uuid::random();
        std::string text = u.uuidString();
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        EXPECT_EQ(Uuid::fromString(text), u);
    }
    // Rejected forms: an empty string, no hyphens, one digit short, an underscore in place of a
    // hyphen, a letter that is not hex, and one digit extra.
    for (const char* bad :
         {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
          "E621E1F8-C36C-495A-93FC_0C247A3E6E5F", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
          "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0"}) {
        EXPECT_FALSE(Uuid::fromString(bad)) << bad;
    }
}
