// Launch at login as the preferences use it: the XDG autostart entry behind the switch.
#include "ui/LaunchAtLogin.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace trevlin::ui {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder under the system temp directory, named by the process id, and the
// constructor and destructor create and remove it around the test.
class PreferencesLoginItemTest : public ::testing::Test {
protected:
    PreferencesLoginItemTest()
        : root(fs::temp_directory_path() / ("trevlin-autostart-" + std::to_string(::getpid()))) {
        // Clears anything left in a same-named folder by an earlier run before the test starts.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~PreferencesLoginItemTest() override {
        std::error_code ignored;
        // The error_code overloads keep cleanup from throwing in the destructor. Owner permissions
        // are restored on the root first so it can be emptied even if a test changed them.
        fs::permissions(root, fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }
    // Reads the whole file into one string so tests can search it for exact lines.
    static std::string read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path root;
};

// Success is reported as nullopt, and a failure as a string with the reason.
TEST_F(PreferencesLoginItemTest, TurningOnWritesTheEntryAndOffRemovesIt) {
    LaunchAtLogin entry(root / "autostart", "/usr/bin/trevlin");
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_EQ(entry.setEnabled(true), std::nullopt);
    EXPECT_TRUE(entry.isEnabled());
    // The entry is always trevlin.desktop inside the folder given to the constructor.
    EXPECT_EQ(entry.entryPath(), root / "autostart" / "trevlin.desktop");
    const std::string text = read(entry.entryPath());
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\nName=Trevlin\n"), std::string::npos);
    // The program path is written in double quotes, and --autostart is added after it.
    EXPECT_NE(text.find("\nExec=\"/usr/bin/trevlin\" --autostart\n"), std::string::npos);
    EXPECT_EQ(entry.setEnabled(false), std::nullopt);
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_FALSE(fs::exists(entry.entryPath()));
    // Switching off when no entry file exists still counts as success.
    EXPECT_EQ(entry.setEnabled(false), std::nullopt) << "already off is fine";
}

// The folder is the fixture root itself, so it already exists. The CRLF endings in the main group
// show the reader accepts \r\n.
TEST_F(PreferencesLoginItemTest, AnEntrySwitchedOffByTheDesktopCountsAsOff) {
    LaunchAtLogin entry(root, "/usr/bin/trevlin");
    const std::string ours = "[Desktop Entry]\r\nType=Application\r\nExec=trevlin --autostart\r\n";
    for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        // Each write goes through a temporary ofstream, which truncates the file, so each case
        // starts from a fresh file.
        std::ofstream(entry.entryPath()) << ours << line << "\n";
        EXPECT_FALSE(entry.isEnabled()) << line;
    }
    // Hidden=true under a later [Other] group does not switch the entry off, because only keys in
    // [Desktop Entry] are read.
    std::ofstream(entry.entryPath()) << ours << "[Other]\nHidden=true\n";
    EXPECT_TRUE(entry.isEnabled()) << "only the main group counts";
    // An Exec line in another group does not make the entry ours, so it reads as off.
    std::ofstream(entry.entryPath()) << "[Desktop Entry]\n[Other]\nExec=trevlin --autostart\n";
    EXPECT_FALSE(entry.isEnabled()) << "an Exec of another group is not ours";
}

TEST_F(PreferencesLoginItemTest, ARefusedWriteSaysWhyAndChangesNothing) {
    // A folder that is a file cannot be created.
    std::ofstream(root / "blocked") << "x";
    // A regular file already sits at the folder path, so the folder cannot be created. The message
    // must name the path.
    LaunchAtLogin blocked(root / "blocked", "/usr/bin/trevlin");
    const auto failure = blocked.setEnabled(true);
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find(root.string()), std::string::npos) << *failure;
    EXPECT_FALSE(blocked.isEnabled());

    // A program path without a leading slash is refused, and no file is left behind.
    LaunchAtLogin relative(root / "other", "trevlin");
    EXPECT_TRUE(relative.setEnabled(true).has_value()) << "a relative program is not started";
    EXPECT_FALSE(fs::exists(root / "other" / "trevlin.desktop"));

    // Permission bits do not stop root, so the read-only case would succeed and is skipped.
    if (::geteuid() == 0) return; // root writes into read-only folders
    const fs::path folder = root / "autostart";
    fs::create_directories(folder);
    // With read and execute but no write, the folder can be listed but no file can be created in
    // it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    LaunchAtLogin entry(folder, "/usr/bin/trevlin");
    const auto refused = entry.setEnabled(true);
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find("trevlin.desktop"), std::string::npos) << *refused;
    EXPECT_FALSE(entry.isEnabled());
}

// A line break in the program path would add a second Exec line to the entry, so the whole write
// is refused.
TEST_F(PreferencesLoginItemTest, AProgramPathOverTwoLinesIsRefusedNotShortened) {
    // Dropping the line break would start another program than this one.
    LaunchAtLogin entry(root / "autostart", "/a\nExec=rm");
    EXPECT_TRUE(entry.setEnabled(true).has_value());
    EXPECT_FALSE(fs::exists(root / "autostart" / "trevlin.desktop"));
}

// XDG_CONFIG_HOME is used only when it is an absolute path. A relative value falls back to
// HOME/.config, for example "relative" with HOME=/home/u gives /home/u/.config/autostart.
TEST_F(PreferencesLoginItemTest, StandardFolderFollowsXdgConfigHome) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = savedConfig ? savedConfig : "";
    const char* savedHomeText = std::getenv("HOME");
    const std::string savedHome = savedHomeText ? savedHomeText : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(LaunchAtLogin::standardFolder(), fs::path("/tmp/cfg/autostart"));
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(LaunchAtLogin::standardFolder(), fs::path("/home/u/.config/autostart"));
    // Both variables are put back, and one that was unset before is unset again, so later tests
    // see the environment they started with.
    if (savedConfig)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (savedHomeText)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

} // namespace
} // namespace trevlin::ui
