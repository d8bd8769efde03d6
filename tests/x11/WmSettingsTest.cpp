// The window managers that keep their bindings in a settings store: GNOME's (GSettings, through a
// key-file backend in a private config folder) and xfwm4 (xfconf, a private xfconfd on a private
// session bus). The window manager is told by its check window, as on a real desktop; the test
// makes that window itself, except where a real xfwm4 runs. Each releases the switcher chords, records the user's exact values,
// and puts them back — from this process, or from a later one reading the record.
#include "AltTabProbe.h"
#include "platform/x11/wm/AtomicFile.h"
#include "platform/x11/wm/Command.h"
#include "platform/x11/wm/WmBindings.h"
#include "support/TestDesktop.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <xcb/xcb.h>

namespace trevlin::x11 {
namespace {

using testing::altTabGrabbable;
using testing::TestDesktop;

// The reply is malloc'd by xcb and released with free, which also accepts null. A failed request
// yields XCB_ATOM_NONE, not a crash.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// A window manager's check window with `name`, as EWMH window managers announce themselves.
void announceWindowManager(xcb_connection_t* c, const std::string& name) {
    // Only the first screen's root is used; the test desktop has one.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t check = xcb_generate_id(c);
    // A 1x1 input-only window is never drawn; it exists only to carry the name property.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The root points at the check window, and the check window carries _NET_WM_NAME as
    // UTF8_STRING; WmBindings reads the window manager from these two properties.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root,
                        intern(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, intern(c, "_NET_WM_NAME"),
                        intern(c, "UTF8_STRING"), 8, static_cast<std::uint32_t>(name.size()),
                        name.data());
    // A round trip makes the server handle every earlier request before this returns, so the
    // properties exist before WmBindings opens its own connection and looks.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Any failure, whether it could not start or exited nonzero, becomes "<failed>". Trailing newlines
// are cut, so the output compares directly with literal GSettings and xfconf values.
std::string run(const std::vector<std::string>& argv) {
    const auto result = Command::run(argv);
    if (!result || result->exitCode != 0) return "<failed>";
    std::string out = result->output;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

class WmSettings : public ::testing::Test {
protected:
    /// A desktop whose window manager calls itself `windowManagerName`: the real one when
    /// `realWindowManager` names it, else a check window of the test's own.
    void start(const std::string& windowManagerName, bool sessionBus,
               const std::string& realWindowManager = "") {
        TestDesktop::Options options;
        options.windowManager = realWindowManager;
        options.sessionBus = sessionBus;
        x = TestDesktop::start(options);
        if (!x) GTEST_SKIP() << TestDesktop::lastError();
        // Saved before applyToThisProcess so TearDown can put the bus address back. An unset
        // variable comes back set to an empty string.
        saved = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS")
                                                          : "";
        x->applyToThisProcess();
        ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
        c = xcb_connect(x->display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c));
        // With a real window manager running, its own check window is used, and the test makes
        // none.
        if (realWindowManager.empty()) announceWindowManager(c, windowManagerName);
    }
    void TearDown() override {
        if (c) xcb_disconnect(c);
        ::unsetenv("GSETTINGS_BACKEND");
        // Guarded by x because a skipped start never saved the address.
        if (x) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    }

    std::filesystem::path records() const { return x->home() / ".local/share/Trevlin"; }
    // The record exists only while a change is outstanding; each test checks that it is gone after
    // restoring.
    std::filesystem::path record() const { return records() / "wm-bindings.json"; }
    std::filesystem::path configHome() const { return x->home() / ".config"; }

    std::unique_ptr<TestDesktop> x;
    xcb_connection_t* c = nullptr;
    std::string saved;
};

constexpr const char* schema = "org.gnome.desktop.wm.keybindings";

std::string gsetting(const std::string& key) {
    return run({"gsettings", "get", schema, key});
}

TEST_F(WmSettings, GnomeDefaultsGoAndComeBackAsDefaultsNotPinnedValues) {
    start("GNOME Shell", false);
    const std::string applications = gsetting("switch-applications");
    const std::string group = gsetting("switch-group");
    ASSERT_NE(applications.find("<Alt>Tab"), std::string::npos) << "the stock binding";

    // The record path and config home belong to the private desktop, so the real user's settings
    // are never touched.
    WmBindings wm(c, records(), configHome());
    EXPECT_TRUE(wm.bindsNow(1));
    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(1, false));
    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(6, false));
    EXPECT_EQ(wm.isSymbolicHotKeyEnabled(1), false);
    EXPECT_FALSE(wm.bindsNow(1));
    // Only the <Alt> chords are removed; the <Super> bindings in the same lists stay.
    EXPECT_EQ(gsetting("switch-applications"), "['<Super>Tab']") << "only Alt-Tab goes";
    EXPECT_EQ(gsetting("switch-group"), "['<Super>Above_Tab']");
    EXPECT_TRUE(std::filesystem::exists(record()));

    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(1, true));
    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(6, true));
    EXPECT_EQ(gsetting("switch-applications"), applications);
    EXPECT_EQ(gsetting("switch-group"), group);
    // Reset, not written: the user's store holds nothing of ours.
    const auto keyfile = AtomicFile::read(configHome() / "glib-2.0/settings/keyfile");
    EXPECT_EQ(keyfile.value_or("").find("switch-"), std::string::npos) << keyfile.value_or("");
    EXPECT_FALSE(std::filesystem::exists(record()));
}

TEST_F(WmSettings, AUsersOwnGnomeBindingComesBackExactlyFromALaterProcess) {
    start("Mutter", false);
    // The user's list has Alt-Tab in the middle, so restoring must put it back in its place, not
    // just append it.
    const std::string mine = "['<Super>w', '<Alt>Tab', '<Control><Alt>w']";
    ASSERT_NE(run({"gsettings", "set", schema, "switch-windows", mine}), "<failed>");
    const std::string applications = gsetting("switch-applications");
    {
        WmBindings crashed(c, records(), configHome());
        ASSERT_TRUE(crashed.setSymbolicHotKeyEnabled(1, false));
        ASSERT_TRUE(crashed.setSymbolicHotKeyEnabled(2, false));
    }
    EXPECT_EQ(gsetting("switch-windows"), "['<Super>w', '<Control><Alt>w']");
    EXPECT_EQ(gsetting("switch-applications-backward"), "['<Shift><Super>Tab']");

    // Without a display connection, the watchdog works from the record alone.
    WmBindings watchdog(nullptr, records(), configHome()); // no display
    EXPECT_EQ(watchdog.isSymbolicHotKeyEnabled(1), false);
    watchdog.restoreAll();
    EXPECT_EQ(gsetting("switch-windows"), mine);
    EXPECT_EQ(gsetting("switch-applications"), applications);
    // Only containment is checked here, since the whole backward list is not captured before.
    EXPECT_NE(gsetting("switch-applications-backward").find("<Shift><Alt>Tab"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(record()));
}

TEST_F(WmSettings, AGnomeListTheUserEditedMeanwhileKeepsTheEditAndGetsTheChordBack) {
    start("Metacity", false);
    WmBindings wm(c, records(), configHome());
    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(1, false));
    ASSERT_NE(run({"gsettings", "set", schema, "switch-applications", "['<Super>a']"}),
              "<failed>");
    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(1, true));
    // The user's edit made while disabled is kept, and the recorded chord is appended to it rather
    // than the old list overwriting it.
    EXPECT_EQ(gsetting("switch-applications"), "['<Super>a', '<Alt>Tab']");
}

std::string xfconf(const std::string& property) {
    return run({"xfconf-query", "-c", "xfce4-keyboard-shortcuts", "-p", property});
}

bool setXfconf(const std::string& property, const std::string& value) {
    // -n creates the property if it is missing, and -t string gives it a type, which xfconf-query
    // needs when creating one.
    return run({"xfconf-query", "-c", "xfce4-keyboard-shortcuts", "-p", property, "-n", "-t",
                "string", "-s", value}) != "<failed>";
}

TEST_F(WmSettings, Xfwm4BindingsAreRemovedAndComeBackExactlyFromALaterProcess) {
    start("Xfwm4", true);
    // The first write doubles as the check that xfconfd answers on the private bus; without it the
    // test is skipped, not failed.
    if (!setXfconf("/xfwm4/custom/<Alt>Tab", "cycle_windows_key"))
        GTEST_SKIP() << "no xfconfd on the private session bus";
    ASSERT_TRUE(setXfconf("/xfwm4/custom/<Alt><Shift>Tab", "cycle_reverse_windows_key"));
    ASSERT_TRUE(setXfconf("/xfwm4/custom/<Super>Tab", "switch_window_key"));
    // A value with semicolons, $( ), quotes and spaces must come back byte for byte, so restoring
    // must not pass through a shell or re-quote it.
    ASSERT_TRUE(setXfconf("/xfwm4/custom/<Alt>grave", "my own; $(cycle) 'with' spaces"));
    {
        WmBindings wm(c, records(), configHome());
        EXPECT_TRUE(wm.bindsNow(6));
        for (SymbolicHotKeyId hotkey : {1, 2, 6})
            ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(hotkey, false)) << hotkey;
        EXPECT_EQ(wm.isSymbolicHotKeyEnabled(2), false);
        EXPECT_FALSE(wm.bindsNow(1));
    }
    EXPECT_EQ(xfconf("/xfwm4/custom/<Alt>Tab"), "<failed>") << "removed";
    EXPECT_EQ(xfconf("/xfwm4/custom/<Alt>grave"), "<failed>");
    // <Super>Tab is bound to something other than the switcher chords, so it must stay.
    EXPECT_EQ(xfconf("/xfwm4/custom/<Super>Tab"), "switch_window_key") << "not ours";

    // The user binds Alt-Shift-Tab to something else meanwhile: theirs stays.
    ASSERT_TRUE(setXfconf("/xfwm4/custom/<Alt><Shift>Tab", "tile_left_key"));
    WmBindings later(nullptr, records(), configHome());
    later.restoreAll();
    EXPECT_EQ(xfconf("/xfwm4/custom/<Alt>Tab"), "cycle_windows_key");
    EXPECT_EQ(xfconf("/xfwm4/custom/<Alt>grave"), "my own; $(cycle) 'with' spaces");
    EXPECT_EQ(xfconf("/xfwm4/custom/<Alt><Shift>Tab"), "tile_left_key");
    EXPECT_FALSE(std::filesystem::exists(record()));
}

TEST_F(WmSettings, ARealXfwm4LetsGoOfAltTabAndTakesItBack) {
    start("Xfwm4", true, "xfwm4");
    // xfwm4 fills its custom shortcuts from the defaults when it first starts.
    for (int i = 0; i < 100 && xfconf("/xfwm4/custom/<Alt>Tab") != "cycle_windows_key"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (xfconf("/xfwm4/custom/<Alt>Tab") != "cycle_windows_key")
        GTEST_SKIP() << "xfwm4 has no xfconf shortcuts here";
    // The probe cannot grab Alt-Tab while xfwm4 holds it.
    ASSERT_FALSE(altTabGrabbable(x->display(), false)) << "xfwm4 holds Alt-Tab";
    WmBindings wm(c, records(), configHome());
    EXPECT_EQ(wm.windowManagerName(), "Xfwm4");
    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(1, false));
    EXPECT_TRUE(altTabGrabbable(x->display(), true)) << "xfwm4 let go of Alt-Tab";
    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(1, true));
    EXPECT_FALSE(altTabGrabbable(x->display(), false)) << "xfwm4 took Alt-Tab again";
    EXPECT_EQ(xfconf("/xfwm4/custom/<Alt>Tab"), "cycle_windows_key");
}

TEST_F(WmSettings, AWindowManagerThatBindsNothingIsOnWithNothingToDo) {
    start("dwm", false);
    WmBindings wm(c, records(), configHome());
    EXPECT_FALSE(wm.bindsNow(1));
    EXPECT_TRUE(wm.setSymbolicHotKeyEnabled(1, false));
    // Nothing was removed, so the hotkey still reads as enabled and no record is written.
    EXPECT_EQ(wm.isSymbolicHotKeyEnabled(1), true);
    EXPECT_FALSE(std::filesystem::exists(record()));
}

} // namespace
} // namespace trevlin::x11
