// The switcher on a real X server with openbox: keys typed with XTEST go through the X11
// keyboard's grabs to the router, and what the router passes reaches the focused window intact.
#include "AltTabProbe.h"
#include "KeyboardTestDesktop.h"
#include "platform/x11/wm/AtomicFile.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace trevlin::testing {
namespace {

using namespace xkey;

class KeyboardGrab : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        d = KeyboardDesktop::start(error);
        if (!d) GTEST_SKIP() << error;
    }
    void startSwitcher() {
        d->startSwitcher();
        ASSERT_TRUE(d->started) << "openbox let go of Alt-Tab and the grabs were taken\n"
                                << ::testing::PrintToString(d->log.lines);
    }
    SwitcherController& c() { return *d->controller; }
    std::unique_ptr<KeyboardDesktop> d;
};

TEST_F(KeyboardGrab, AltTabFromIdleOpensTheSwitcherAndTheFocusedWindowGetsNoTab) {
    startSwitcher();
    d->type([](Typist& k) { k.down(leftAlt).tap(tab); });
    ASSERT_TRUE(c().mode().has_value());
    EXPECT_EQ(c().mode()->kind(), Mode::Kind::recent);
    d->pump(0.3);
    EXPECT_TRUE(d->panelWindow.visible()) << "held long enough, the panel shows";
    EXPECT_FALSE(d->focused->pressed(tab));

    d->type([](Typist& k) { k.up(leftAlt); });
    EXPECT_FALSE(c().mode().has_value()) << "releasing Alt commits";
    EXPECT_EQ(d->switches, 1);
    EXPECT_EQ(d->keyWindowTitle(), "Note");
    EXPECT_FALSE(d->focused->pressed(tab));
}

TEST_F(KeyboardGrab, AQuickAltTabSwitchesWithoutThePanelAndAltShiftTabGoesBackwards) {
    startSwitcher();
    d->type([](Typist& k) { k.down(leftAlt).tap(tab).up(leftAlt); });
    EXPECT_FALSE(c().mode().has_value());
    EXPECT_EQ(d->switches, 1);
    EXPECT_EQ(d->panelWindow.orderFrontCount(), 0u);
    EXPECT_EQ(d->keyWindowTitle(), "Note");

    d->type([](Typist& k) { k.down(leftAlt).down(leftShift).tap(tab); });
    ASSERT_TRUE(c().mode().has_value());
    // Backwards: the last row, the oldest window.
    EXPECT_EQ(c().model().selection(), static_cast<int>(c().model().items().size()) - 1);
    d->type([](Typist& k) { k.up(leftShift).up(leftAlt); });
    EXPECT_EQ(d->switches, 2);
    EXPECT_FALSE(d->focused->pressed(tab));
}

TEST_F(KeyboardGrab, CapsLockAndNumLockOnBreakNoChord) {
    startSwitcher();
    d->type([](Typist& k) { k.tap(capsLock).tap(numLock); });
    d->type([](Typist& k) { k.down(leftAlt).tap(tab).up(leftAlt); });
    EXPECT_EQ(d->switches, 1);
    EXPECT_FALSE(d->focused->pressed(tab));
    d->type([](Typist& k) { k.tap(capsLock).tap(numLock); });
}

TEST_F(KeyboardGrab, ANumberShortcutWithoutItsWindowReachesTheFocusedWindowIntact) {
    SettingKeys::numberWithOption.write(*d->defaults, true);
    startSwitcher();
    d->focused->clear();
    d->type([](Typist& k) { k.down(leftSuper).tap(seven).up(leftSuper); });
    const auto press = d->focused->lastPress(seven);
    ASSERT_TRUE(press.has_value()) << "Super-7 was replayed to the focused window";
    EXPECT_TRUE(press->state & XCB_MOD_MASK_4) << "with its Super";
    EXPECT_EQ(d->switches, 0);
}

TEST_F(KeyboardGrab, AKeyPassedDuringTheActiveGrabReachesTheFocusedWindowWithItsModifiers) {
    SettingKeys::fastSearchKeys.write(*d->defaults, FastSearchKeys{FastSearchKey::rightCommand});
    startSwitcher();
    d->focused->clear();
    // Right Alt alone opens Fast Search; Return with nothing typed closes it and goes on.
    d->type([](Typist& k) { k.down(rightAlt); });
    ASSERT_TRUE(c().mode().has_value());
    EXPECT_EQ(c().mode()->kind(), Mode::Kind::fast);
    d->type([](Typist& k) { k.tap(returnKey); });
    EXPECT_FALSE(c().mode().has_value());
    const auto press = d->focused->lastPress(returnKey);
    ASSERT_TRUE(press.has_value());
    EXPECT_TRUE(press->state & XCB_MOD_MASK_1) << "Alt-Return, as typed";
    d->type([](Typist& k) { k.up(rightAlt); });
}

TEST_F(KeyboardGrab, AFastSearchKeyHeldAloneLeavesNoModifierStuck) {
    SettingKeys::fastSearchKeys.write(*d->defaults, FastSearchKeys{FastSearchKey::rightCommand});
    startSwitcher();
    d->type([](Typist& k) { k.down(rightAlt); });
    ASSERT_TRUE(c().mode().has_value());
    d->type([](Typist& k) { k.up(rightAlt); });
    EXPECT_FALSE(c().mode().has_value());
    d->focused->clear();
    d->type([](Typist& k) { k.tap(a); });
    const auto press = d->focused->lastPress(a);
    ASSERT_TRUE(press.has_value()) << "the keyboard is the window's again";
    EXPECT_EQ(press->state & (XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5), 0);
}

TEST_F(KeyboardGrab, AModifierReleasedBeforeTheGrabBeganCommitsAtOnce) {
    startSwitcher();
    // The Tab arrived while Alt was held, but Alt went up before the switcher took the keyboard:
    // the state read right after the grab commits.
    SwitcherConfig config = c().settings().switchers.front();
    c().beginRecent(config, false);
    ASSERT_TRUE(c().mode().has_value());
    d->pump(0.2);
    EXPECT_FALSE(c().mode().has_value());
    EXPECT_EQ(d->keyWindowTitle(), "Note");
}

TEST_F(KeyboardGrab, TypeToSearchTypesTheLettersOfAGermanLayout) {
    const int status =
        std::system(("setxkbmap -display " + d->x->display() + " de >/dev/null 2>&1").c_str());
    if (status != 0) GTEST_SKIP() << "setxkbmap could not set a German layout";
    startSwitcher();
    d->pump(0.2);
    EXPECT_EQ(d->keyboard->text(33, false), "ü") << "the key right of P";
    EXPECT_EQ(d->keyboard->text(33, true), "Ü");
    d->type([](Typist& k) { k.down(leftControl).tap(space).up(leftControl); });
    ASSERT_TRUE(c().mode().has_value());
    EXPECT_EQ(c().mode()->kind(), Mode::Kind::search);
    d->type([](Typist& k) { k.tap(bracketLeft); });
    EXPECT_EQ(c().model().query(), "ü");
    d->type([](Typist& k) { k.tap(escape); });
}

TEST_F(KeyboardGrab, DeadKeysComposeTheirCharacterInTheSearch) {
    // U.S. international: the apostrophe key is dead_acute, with Shift dead_diaeresis.
    const int status = std::system(
        ("setxkbmap -display " + d->x->display() + " us -variant intl >/dev/null 2>&1").c_str());
    if (status != 0) GTEST_SKIP() << "setxkbmap could not set the international layout";
    constexpr std::uint8_t apostrophe = 48, u = 30, e = 26;
    startSwitcher();
    d->pump(0.2);
    d->type([](Typist& k) { k.down(leftControl).tap(space).up(leftControl); });
    ASSERT_TRUE(c().mode().has_value());
    ASSERT_EQ(c().mode()->kind(), Mode::Kind::search);
    d->type([&](Typist& k) {
        k.down(leftShift).tap(apostrophe).up(leftShift).tap(u); // ü
        k.tap(apostrophe).tap(e);                               // é
        k.tap(a);                                               // a, nothing pending
    });
    EXPECT_EQ(c().model().query(), "üéa");
    // Half a sequence does not outlive the search.
    d->type([&](Typist& k) { k.tap(apostrophe).tap(escape); });
    d->type([](Typist& k) { k.down(leftControl).tap(space).up(leftControl); });
    d->type([&](Typist& k) { k.tap(e); });
    EXPECT_EQ(c().model().query(), "e");
    d->type([](Typist& k) { k.tap(escape); });
}

TEST_F(KeyboardGrab, ABlockedMainQueueNeverFreezesTheKeyboardAndIsReportedAsATimeout) {
    startSwitcher();
    std::vector<TapEventType> reports;
    c().tap().onDisabled = [&](TapEventType type) { reports.push_back(type); };
    d->focused->clear();
    // Alt-Tab and a letter typed while the main thread is busy for 2 s.
    d->typist->down(leftAlt).tap(tab).up(leftAlt).tap(a);
    d->typist->sync();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(d->focused->pressed(tab)) << "the grabbed key went on after the deadline";
    EXPECT_TRUE(d->focused->pressed(a));
    d->pump(0.2);
    EXPECT_EQ(reports, std::vector<TapEventType>{TapEventType::tapDisabledByTimeout});
    EXPECT_FALSE(c().mode().has_value()) << "a key already passed is not routed late";
    EXPECT_FALSE(c().tap().isEnabled());
    // The health monitor's re-enable brings it back.
    c().tap().setEnabled(true);
    d->type([](Typist& k) { k.down(leftAlt).tap(tab).up(leftAlt); });
    EXPECT_EQ(d->switches, 1);
}

TEST_F(KeyboardGrab, ThePanicChordLetsGoOfEverythingEvenWhileTheMainThreadHangs) {
    startSwitcher();
    int panics = 0;
    d->keyboard->onPanic = [&] {
        ++panics;
        c().setPaused(true);
    };
    d->type([](Typist& k) { k.down(leftAlt).tap(tab); });
    ASSERT_TRUE(c().mode().has_value()) << "the keyboard is grabbed by the open switcher";
    // The main thread does not run while the chord is typed.
    d->typist->down(leftControl).down(leftShift).tap(escape).up(leftShift).up(leftControl);
    d->typist->up(leftAlt);
    d->typist->sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    d->focused->clear();
    d->typist->tap(a);
    d->typist->sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(d->focused->pressed(a)) << "no grab is left";
    d->pump(0.3);
    EXPECT_EQ(panics, 1);
    EXPECT_TRUE(c().isPaused());
    EXPECT_FALSE(c().mode().has_value());
    EXPECT_EQ(d->switches, 0) << "the open switcher is dropped, not committed";
    EXPECT_EQ(d->keyWindowTitle(), "Inbox");
    // openbox's own Alt-Tab is back.
    EXPECT_EQ(d->keyboard->isSymbolicHotKeyEnabled(1), true);
    EXPECT_EQ(d->keyboard->isSymbolicHotKeyEnabled(2), true);
}

// openbox drops a request to reload that comes while it starts up, and then holds Alt-Tab with a
// file that no longer binds it; the keyboard asks it again rather than give up on the chord.
TEST_F(KeyboardGrab, AWindowManagerThatMissedItsReloadIsAskedAgain) {
    ASSERT_FALSE(altTabGrabbable(d->x->display(), false)) << "openbox holds Alt-Tab";
    // The user's file without openbox's window switching keys, as if a reload had been missed.
    std::string rc = *x11::AtomicFile::read("/etc/xdg/openbox/rc.xml");
    for (const std::string key : {"A-Tab", "A-S-Tab"}) {
        const auto begin = rc.find("<keybind key=\"" + key + "\">");
        ASSERT_NE(begin, std::string::npos) << key;
        const auto end = rc.find("</keybind>", begin);
        rc.erase(begin, end + std::string("</keybind>").size() - begin);
    }
    std::filesystem::create_directories(d->x->home() / ".config/openbox");
    ASSERT_TRUE(x11::AtomicFile::write(d->x->home() / ".config/openbox/rc.xml", rc));
    ASSERT_FALSE(altTabGrabbable(d->x->display(), false)) << "openbox still holds Alt-Tab";

    startSwitcher();
    d->type([](Typist& k) { k.down(leftAlt).tap(tab); });
    EXPECT_TRUE(c().mode().has_value()) << "Alt-Tab reaches the switcher";
    d->type([](Typist& k) { k.up(leftAlt); });
}

} // namespace
} // namespace trevlin::testing
