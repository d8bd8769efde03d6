// openbox's own Alt-Tab on a real X server: released while Trevlin holds the chord, given back
// byte for byte — by this process, or by another one after a crash, with or without a display —
// and never by editing a system-wide file.
#include "AltTabProbe.h"
#include "platform/x11/wm/AtomicFile.h"
#include "platform/x11/wm/WmBindings.h"
#include "support/TestDesktop.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <xcb/xcb.h>

namespace trevlin::x11 {
namespace {

using testing::altTabGrabbable;
using testing::TestDesktop;

class WmOpenbox : public ::testing::Test {
protected:
    void SetUp() override {
        x = TestDesktop::start();
        if (!x) GTEST_SKIP() << TestDesktop::lastError();
        c = xcb_connect(x->display().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c));
    }
    void TearDown() override {
        if (c) xcb_disconnect(c);
    }

    std::filesystem::path configHome() const { return x->home() / ".config"; }
    std::filesystem::path userRc() const { return configHome() / "openbox" / "rc.xml"; }
    std::filesystem::path records() const { return x->home() / ".local/share/Trevlin"; }

    // The user's own file: the system one with a custom Alt-Tab, then openbox told to read it.
    std::string installCustomRc() {
        std::string rc = AtomicFile::read("/etc/xdg/openbox/rc.xml").value_or("");
        const std::string stock = "<keybind key=\"A-Tab\">";
        const auto at = rc.find(stock);
        if (at == std::string::npos) return {};
        rc.insert(at,
                  "<!-- mine -->\n  <keybind key=\"Mod1-Tab\">\r\n\t<action name=\"NextWindow\">"
                  "<allDesktops>yes</allDesktops></action>\n  </keybind>\n  ");
        rc.replace(rc.find(stock), stock.size(), "<keybind key=\"A-F12\">");
        std::filesystem::create_directories(userRc().parent_path());
        std::ofstream(userRc(), std::ios::binary) << rc;
        reconfigure();
        return rc;
    }

    void reconfigure() {
        const pid_t pid = x->spawn({"openbox", "--reconfigure"});
        for (int i = 0; i < 100 && x->isRunning(pid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    std::unique_ptr<TestDesktop> x;
    xcb_connection_t* c = nullptr;
};

TEST_F(WmOpenbox, TheUsersOwnAltTabGoesWhileOffAndComesBackByteForByte) {
    const std::string rc = installCustomRc();
    ASSERT_FALSE(rc.empty());
    ASSERT_FALSE(altTabGrabbable(x->display(), false)) << "openbox holds Alt-Tab";

    WmBindings wm(c, records(), configHome());
    EXPECT_EQ(wm.windowManagerName(), "Openbox");
    EXPECT_EQ(wm.isSymbolicHotKeyEnabled(1), true);
    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(1, false));
    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(2, false));
    EXPECT_EQ(wm.isSymbolicHotKeyEnabled(1), false);
    EXPECT_TRUE(std::filesystem::exists(records() / "wm-bindings.json"))
        << "recorded before the change";
    EXPECT_TRUE(altTabGrabbable(x->display(), true)) << "openbox let go of Alt-Tab";

    // Back in the order the watchdog uses (ascending), not the reverse of removal.
    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(1, true));
    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(2, true));
    EXPECT_EQ(AtomicFile::read(userRc()), rc);
    EXPECT_FALSE(std::filesystem::exists(records() / "wm-bindings.json"));
    EXPECT_FALSE(altTabGrabbable(x->display(), false)) << "openbox took Alt-Tab again";
}

TEST_F(WmOpenbox, AnotherProcessPutsBackWhatADeadOneLeftEvenWithoutADisplay) {
    const std::string rc = installCustomRc();
    ASSERT_FALSE(rc.empty());
    {
        WmBindings crashed(c, records(), configHome());
        ASSERT_TRUE(crashed.setSymbolicHotKeyEnabled(1, false));
        ASSERT_TRUE(crashed.setSymbolicHotKeyEnabled(6, false)); // nothing bound: nothing to do
    }
    // Meanwhile the user edits another part of the file.
    std::string edited = *AtomicFile::read(userRc());
    edited.replace(edited.find("<chainQuitKey>C-g"), 17, "<chainQuitKey>C-h");
    ASSERT_TRUE(AtomicFile::write(userRc(), edited));

    WmBindings watchdog(nullptr, records(), configHome());
    EXPECT_EQ(watchdog.isSymbolicHotKeyEnabled(1), false);
    watchdog.restoreAll();
    std::string expected = rc;
    expected.replace(expected.find("<chainQuitKey>C-g"), 17, "<chainQuitKey>C-h");
    EXPECT_EQ(AtomicFile::read(userRc()), expected);
    // A second restore (another watchdog, "--restore-shortcuts") changes nothing.
    watchdog.restoreAll();
    EXPECT_EQ(AtomicFile::read(userRc()), expected);
}

TEST_F(WmOpenbox, TheSystemWideFileIsNeverEditedAUserCopyIsMadeAndRemovedAgain) {
    const auto system = AtomicFile::read("/etc/xdg/openbox/rc.xml");
    ASSERT_TRUE(system.has_value());
    ASSERT_FALSE(std::filesystem::exists(userRc()));
    // openbox has read its file and taken its keys: a reconfigure now is not folded into start-up.
    ASSERT_FALSE(altTabGrabbable(x->display(), false)) << "openbox holds Alt-Tab";
    WmBindings wm(c, records(), configHome());
    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(1, false));
    EXPECT_EQ(AtomicFile::read("/etc/xdg/openbox/rc.xml"), system);
    ASSERT_TRUE(std::filesystem::exists(userRc()));
    EXPECT_TRUE(altTabGrabbable(x->display(), true)) << "openbox reads the user copy";

    ASSERT_TRUE(wm.setSymbolicHotKeyEnabled(1, true));
    EXPECT_FALSE(std::filesystem::exists(userRc())) << "the copy said nothing of the user's";
    EXPECT_FALSE(altTabGrabbable(x->display(), false));
}

} // namespace
} // namespace trevlin::x11
