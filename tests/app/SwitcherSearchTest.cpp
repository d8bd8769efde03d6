// The search modes on the simulated desktop: the search panel, type-to-search inside a recent
// switcher, and Fast Search from holding the key to the remembered switch.
#include "SwitcherTestDesktop.h"

#include <gtest/gtest.h>

namespace trevlin::testing {
namespace {

// Most recent first: Route (Maps), zsh (Terminal), Inbox (Mail), GitHub (Safari); Notes runs
// without a window.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        safari = t.desktop.launch("Safari");
        mail = t.desktop.launch("Mail");
        terminal = t.desktop.launch("Terminal");
        maps = t.desktop.launch("Maps");
        notes = t.desktop.launch("Notes");
        t.defaults->write("fastSearchKeys", PropertyValue::Array{PropertyValue("rightOption")});
        t.start();
        t.open(*safari, "GitHub");
        t.open(*mail, "Inbox");
        t.open(*terminal, "zsh");
        t.open(*maps, "Route");
        t.desktop.clearDeliveredEvents();
    }

    void controlSpace() {
        t.desktop.hold(ModifierKey::leftControl)
            .press(keys::space)
            .release(ModifierKey::leftControl);
    }
    void holdFastKey() { t.desktop.hold(ModifierKey::rightOption); }
    void releaseFastKey() { t.desktop.release(ModifierKey::rightOption); }

    std::map<std::string, FastSearchChoice> storedChoices() {
        return SettingKeys::fastSearchWindowChoices.read(*t.defaults);
    }
    std::map<std::string, std::string> storedLabels() {
        return SettingKeys::fastSearchLabels.read(*t.defaults);
    }

    SwitcherDesktop t;
    std::optional<SimApp> safari, mail, terminal, maps, notes;
};

const std::vector<std::string> allWindows{"Route", "zsh", "Inbox", "GitHub"};

TEST_F(SearchTest, SearchPanelFiltersAndSwitches) {
    controlSpace();
    ASSERT_TRUE(t.c().mode());
    EXPECT_EQ(t.c().mode()->kind(), Mode::Kind::search);
    EXPECT_TRUE(t.panelWindow.visible()); // at once, whatever the delay setting says
    EXPECT_TRUE(t.model().showsSearchField());
    EXPECT_EQ(t.rows(), allWindows); // no windowless entries
    EXPECT_EQ(t.selectedTitle(), "zsh");

    t.desktop.type("in");
    EXPECT_EQ(t.model().query(), "in");
    EXPECT_EQ(t.rows().front(), "Inbox");
    EXPECT_EQ(t.model().selection(), 0);

    // Deleting everything restores the recent order and the initial selection.
    t.desktop.press(keys::deleteKey).press(keys::deleteKey).press(keys::deleteKey);
    EXPECT_EQ(t.model().query(), "");
    EXPECT_EQ(t.rows(), allWindows);
    EXPECT_EQ(t.selectedTitle(), "zsh");
    EXPECT_TRUE(t.model().showsSearchField());

    // Control-N and Control-P step; other Command and Control keys do nothing.
    t.desktop.hold(ModifierKey::leftControl).press(45).release(ModifierKey::leftControl); // n
    EXPECT_EQ(t.selectedTitle(), "Inbox");
    t.desktop.hold(ModifierKey::leftCommand).press(keys::a).release(ModifierKey::leftCommand);
    t.desktop.hold(ModifierKey::leftControl).press(keys::a).release(ModifierKey::leftControl);
    EXPECT_EQ(t.model().query(), "");
    t.desktop.press(keys::upArrow).press(keys::upArrow);
    EXPECT_EQ(t.selectedTitle(), "Route");

    t.desktop.type("git").press(keys::returnKey);
    EXPECT_FALSE(t.c().mode());
    EXPECT_EQ(t.keyWindowTitle(), "GitHub");
    EXPECT_EQ(t.switches, 1);
    EXPECT_FALSE(t.delivered(keys::space));
    EXPECT_FALSE(t.delivered(5)); // g
}

TEST_F(SearchTest, SearchPanelCloseKeys) {
    struct Case {
        std::function<void()> press;
        int preferences;
    };
    const Case cases[] = {
        {[&] { t.desktop.press(keys::escape); }, 0},
        {[&] { controlSpace(); }, 0}, // the shortcut toggles the panel
        {[&] {
             t.desktop.hold(ModifierKey::leftCommand)
                 .press(keys::comma)
                 .release(ModifierKey::leftCommand);
         },
         1},
    };
    for (const Case& k : cases) {
        const int before = t.preferencesOpened;
        controlSpace();
        ASSERT_TRUE(t.c().mode());
        k.press();
        EXPECT_FALSE(t.c().mode());
        EXPECT_FALSE(t.panelWindow.visible());
        EXPECT_EQ(t.preferencesOpened - before, k.preferences);
    }

    // Return with nothing matching closes without switching.
    controlSpace();
    t.desktop.type("qqqq").press(keys::returnKey);
    EXPECT_FALSE(t.c().mode());
    EXPECT_EQ(t.switches, 0);
    EXPECT_EQ(t.keyWindowTitle(), "Route");
}

TEST_F(SearchTest, WindowlessAppsAreListedOnlyWhenTheSettingSaysSo) {
    t.store(SettingKeys::searchShowWindowless, true);
    controlSpace();
    t.desktop.type("notes");
    ASSERT_EQ(t.rows(), (std::vector<std::string>{"Notes"}));
    t.desktop.press(keys::returnKey);
    EXPECT_EQ(notes->reopenRequests(), 1);
    EXPECT_EQ(t.switches, 1);
}

TEST_F(SearchTest, TypingInARecentSwitcherFiltersItsOwnList) {
    // Switcher 2 (Command-Grave) lists the frontmost app's windows only.
    t.open(*maps, "Directions");
    t.desktop.hold(ModifierKey::leftCommand).press(keys::grave);
    ASSERT_EQ(t.rows(), (std::vector<std::string>{"Directions", "Route"}));
    EXPECT_FALSE(t.model().showsSearchField());
    t.desktop.type("ro");
    EXPECT_TRUE(t.model().showsSearchField());
    EXPECT_EQ(t.rows(), (std::vector<std::string>{"Route", "Directions"})); // best first
    t.desktop.type("u");
    EXPECT_EQ(t.model().query(), "rou");
    EXPECT_EQ(t.rows(), (std::vector<std::string>{"Route"}));
    t.desktop.press(keys::escape);
    EXPECT_FALSE(t.c().mode());
    t.desktop.release(ModifierKey::leftCommand);
    EXPECT_EQ(t.switches, 0);
    EXPECT_EQ(t.keyWindowTitle(), "Directions");

    // Deleting the text hides the field and restores the recent order and selection.
    t.desktop.hold(ModifierKey::leftCommand).press(keys::tab);
    t.desktop.type("z");
    EXPECT_EQ(t.rows(), (std::vector<std::string>{"zsh"}));
    t.desktop.press(keys::deleteKey);
    EXPECT_FALSE(t.model().showsSearchField());
    EXPECT_EQ(t.rows().size(), 6u); // five windows and Notes
    EXPECT_EQ(t.selectedTitle(), "Route");
}

TEST_F(SearchTest, AShortTapOfTheFastSearchKeyShowsNothingAndSwitchesNowhere) {
    holdFastKey();
    ASSERT_TRUE(t.c().mode());
    EXPECT_EQ(t.c().mode()->kind(), Mode::Kind::fast);
    t.desktop.advance(0.19);
    releaseFastKey();
    t.desktop.advance(1.0);
    EXPECT_FALSE(t.c().mode());
    EXPECT_EQ(t.panelWindow.orderFrontCount(), 0u);
    EXPECT_EQ(t.switches, 0);
    EXPECT_EQ(t.keyWindowTitle(), "Route");
}

TEST_F(SearchTest, HoldingTheFastSearchKeyShowsEveryWindowAndReleaseDismisses) {
    holdFastKey();
    t.desktop.advance(1.0);
    EXPECT_TRUE(t.panelWindow.visible());
    EXPECT_EQ(t.rows(), allWindows);
    EXPECT_EQ(t.model().query(), "");
    EXPECT_FALSE(t.model().searchPlaceholder()); // the panel says "Search windows"
    EXPECT_FALSE(t.model().leadTitle());
    releaseFastKey();
    EXPECT_FALSE(t.panelWindow.visible());
    EXPECT_EQ(t.switches, 0);
}

TEST_F(SearchTest, FastSearchRemembersTheChoiceAndOffersItFirstNextTime) {
    holdFastKey();
    t.desktop.type("ma");
    EXPECT_TRUE(t.panelWindow.visible()); // the first character shows the panel
    EXPECT_EQ(t.model().leadTitle(), std::optional<std::string>("Recommended"));
    ASSERT_EQ(t.rows(), (std::vector<std::string>{"Route", "Inbox", "zsh", "GitHub"}));
    t.desktop.press(keys::tab); // Inbox, away from the recommended first row
    releaseFastKey();
    EXPECT_EQ(t.keyWindowTitle(), "Inbox");
    EXPECT_EQ(t.switches, 1);

    const auto choices = storedChoices();
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices.at("ma").appID, "sim.mail");
    EXPECT_EQ(choices.at("ma").title, "Inbox");
    EXPECT_EQ(storedLabels(), (std::map<std::string, std::string>{{"sim.mail", "ma"}}));

    // The controller's settings follow the store.
    t.desktop.settle();
    EXPECT_EQ(t.c().settings().fastSearchChoices.size(), 1u);

    // Typed with Shift the same key is found; the lead title quotes the text as typed. The
    // character that starts the search is taken unshifted.
    t.open(*maps, "Route"); // Route is frontmost again
    holdFastKey();
    EXPECT_EQ(t.model().labels(), (std::map<std::string, std::string>{{"sim.mail", "ma"}}));
    t.desktop.type("MA");
    EXPECT_EQ(t.model().query(), "mA");
    EXPECT_EQ(t.rows().front(), "Inbox");
    EXPECT_EQ(t.model().leadTitle(),
              std::optional<std::string>("Last Selected for \u2018mA\u2026\u2019"));
    releaseFastKey();
    EXPECT_EQ(t.keyWindowTitle(), "Inbox");
    // Remembered under the lower-case key; the label moved to nobody else.
    EXPECT_EQ(storedChoices().size(), 1u);
    EXPECT_EQ(storedLabels(), (std::map<std::string, std::string>{{"sim.mail", "ma"}}));
}

TEST_F(SearchTest, TextMatchingNothingSwitchesOnlyWhenSteeredByHand) {
    holdFastKey();
    t.desktop.type("zzz");
    EXPECT_FALSE(t.model().leadTitle());
    EXPECT_EQ(t.rows(), allWindows); // every window stays listed
    releaseFastKey();
    EXPECT_EQ(t.switches, 0);
    EXPECT_TRUE(storedChoices().empty());

    holdFastKey();
    t.desktop.type("zzz").press(keys::downArrow);
    releaseFastKey();
    EXPECT_EQ(t.keyWindowTitle(), "zsh");
    EXPECT_EQ(storedChoices().at("zzz").title, "zsh");
}

TEST_F(SearchTest, AClickInFastSearchSwitchesEvenWithoutAMatch) {
    holdFastKey();
    t.desktop.advance(0.2);
    ASSERT_TRUE(t.panelWindow.click(3));
    EXPECT_EQ(t.keyWindowTitle(), "GitHub");
    EXPECT_TRUE(storedChoices().empty()); // nothing typed, nothing remembered
    releaseFastKey();
    EXPECT_EQ(t.switches, 1);
}

TEST_F(SearchTest, FastSearchKeysWhileTextIsTyped) {
    holdFastKey();
    t.desktop.type("ma");
    t.desktop.press(keys::tab).press(121).press(keys::upArrow); // Tab, Page Down, Up
    EXPECT_EQ(t.model().selection(), 1);
    t.desktop.press(117); // Forward Delete
    EXPECT_EQ(t.model().query(), "m");
    t.desktop.type("!"); // punctuation is typed once text exists
    EXPECT_EQ(t.model().query(), "m!");
    t.desktop.press(keys::escape);
    EXPECT_FALSE(t.c().mode());

    // Still held: a letter starts a new Fast Search with it.
    t.desktop.type("i");
    ASSERT_TRUE(t.c().mode());
    EXPECT_EQ(t.model().query(), "i");
    t.desktop.press(keys::returnKey);
    EXPECT_EQ(t.switches, 1);
    releaseFastKey();
}

TEST_F(SearchTest, WithNothingTypedOtherKeysCloseFastSearchAndReachTheApp) {
    t.store(SettingKeys::fastSearchKeys, FastSearchKeys{FastSearchKey::rightCommand});
    // Right Command then C searches for "c"; the app gets no Command-C.
    t.desktop.hold(ModifierKey::rightCommand).press(keys::c);
    EXPECT_EQ(t.model().query(), "c");
    EXPECT_FALSE(t.delivered(keys::c));
    t.desktop.release(ModifierKey::rightCommand);

    // Right Command then Return: Fast Search closes and the app receives Command-Return.
    t.desktop.hold(ModifierKey::rightCommand).press(keys::returnKey);
    EXPECT_FALSE(t.c().mode());
    EXPECT_TRUE(t.delivered(keys::returnKey));
    t.desktop.release(ModifierKey::rightCommand);
    EXPECT_EQ(t.switches, 0);
}

TEST_F(SearchTest, WithNothingTypedASwitcherShortcutOpensThatSwitcher) {
    // Left Command is a Fast Search key and Command-Tab's modifier; the system's own Command-Tab
    // is off, so the switcher must answer it.
    t.store(SettingKeys::fastSearchKeys, FastSearchKeys{FastSearchKey::leftCommand});
    t.desktop.hold(ModifierKey::leftCommand);
    ASSERT_EQ(t.c().mode()->kind(), Mode::Kind::fast);
    t.desktop.press(keys::tab);
    ASSERT_TRUE(t.c().mode());
    ASSERT_EQ(t.c().mode()->kind(), Mode::Kind::recent);
    EXPECT_EQ(t.c().mode()->config()->id, t.c().settings().switchers[0].id);
    EXPECT_EQ(t.selectedTitle(), "zsh");
    t.desktop.press(keys::tab);
    EXPECT_EQ(t.selectedTitle(), "Inbox");
    t.desktop.release(ModifierKey::leftCommand);
    EXPECT_FALSE(t.c().mode());
    EXPECT_EQ(t.switches, 1);
    EXPECT_EQ(t.keyWindowTitle(), "Inbox");
    EXPECT_FALSE(t.delivered(keys::tab));
    EXPECT_EQ(t.desktop.systemSwitcherActivations(), 0);

    // With Shift added it opens backwards; once text is typed, Tab steps the search instead.
    t.desktop.hold(ModifierKey::leftCommand).hold(ModifierKey::leftShift).press(keys::tab);
    ASSERT_EQ(t.c().mode()->kind(), Mode::Kind::recent);
    EXPECT_EQ(t.model().selection(), static_cast<int>(t.model().items().size()) - 1);
    t.desktop.press(keys::escape).release(ModifierKey::leftShift).release(ModifierKey::leftCommand);
    t.desktop.hold(ModifierKey::leftCommand).press(keys::a).press(keys::tab);
    EXPECT_EQ(t.c().mode()->kind(), Mode::Kind::fast);
    t.desktop.press(keys::escape).release(ModifierKey::leftCommand);
}

TEST_F(SearchTest, OnlyTheEnabledKeyHeldAloneArmsFastSearch) {
    // Both Option keys together are no Fast Search key.
    t.desktop.hold(ModifierKey::leftOption).hold(ModifierKey::rightOption);
    EXPECT_FALSE(t.c().armedFastKey());
    EXPECT_FALSE(t.c().mode());
    t.desktop.release(ModifierKey::leftOption);
    EXPECT_EQ(t.c().armedFastKey(), FastSearchKey::rightOption);
    EXPECT_TRUE(t.c().mode());
    t.desktop.release(ModifierKey::rightOption);
    EXPECT_FALSE(t.c().mode());

    // Shift does not matter; another modifier joining commits (here: dismisses).
    t.desktop.hold(ModifierKey::leftShift).hold(ModifierKey::rightOption);
    EXPECT_TRUE(t.c().mode());
    t.desktop.hold(ModifierKey::leftControl);
    EXPECT_FALSE(t.c().mode());
    EXPECT_FALSE(t.c().armedFastKey());
    t.desktop.release(ModifierKey::leftControl).release(ModifierKey::rightOption);
    t.desktop.release(ModifierKey::leftShift);

    // A key not enabled arms nothing.
    t.desktop.hold(ModifierKey::leftOption);
    EXPECT_FALSE(t.c().mode());
}

TEST_F(SearchTest, SecureInputExplainsWhyTypingDoesNothing) {
    struct Case {
        std::optional<Pid> holder;
        std::string placeholder;
    };
    const Case cases[] = {
        {maps->pid(), "Maps is blocking typing (Secure Input)"},
        {std::nullopt, "Secure Input is blocking typing"},
        {99999, "Secure Input is blocking typing"}, // unknown to the workspace
    };
    for (const Case& k : cases) {
        t.desktop.setSecureInput(true, k.holder);
        holdFastKey();
        t.desktop.advance(0.2);
        EXPECT_TRUE(t.panelWindow.visible());
        EXPECT_EQ(t.model().searchPlaceholder(), std::optional<std::string>(k.placeholder));
        releaseFastKey();
        EXPECT_FALSE(t.model().searchPlaceholder()); // cleared by the close
        EXPECT_EQ(t.switches, 0);
    }
}

} // namespace
} // namespace trevlin::testing
