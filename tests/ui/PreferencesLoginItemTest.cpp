// Launch at login as an XDG autostart entry.
#include "ui/preferences/LoginItem.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace trevlin::ui {
namespace {

namespace fs = std::filesystem;

class PreferencesLoginItemTest : public ::testing::Test {
protected:
    PreferencesLoginItemTest()
        : root(fs::temp_directory_path() / ("trevlin-autostart-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~PreferencesLoginItemTest() override {
        std::error_code ignored;
        fs::permissions(root, fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }
    static std::string read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path root;
};

TEST_F(PreferencesLoginItemTest, TurningOnWritesTheEntryAndOffRemovesIt) {
    AutostartEntry entry(root / "autostart", "/usr/bin/trevlin");
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_EQ(entry.setEnabled(true), std::nullopt);
    EXPECT_TRUE(entry.isEnabled());
    EXPECT_EQ(entry.file(), root / "autostart" / "trevlin.desktop");
    const std::string text = read(entry.file());
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\nName=Trevlin\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/usr/bin/trevlin\" --autostart\n"), std::string::npos);
    EXPECT_EQ(entry.setEnabled(false), std::nullopt);
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_FALSE(fs::exists(entry.file()));
    EXPECT_EQ(entry.setEnabled(false), std::nullopt) << "already off is fine";
}

TEST_F(PreferencesLoginItemTest, AnEntrySwitchedOffByTheDesktopCountsAsOff) {
    AutostartEntry entry(root, "/usr/bin/trevlin");
    for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        std::ofstream(entry.file()) << "[Desktop Entry]\nType=Application\n" << line << "\n";
        EXPECT_FALSE(entry.isEnabled()) << line;
    }
    std::ofstream(entry.file()) << "[Desktop Entry]\nType=Application\n[Other]\nHidden=true\n";
    EXPECT_TRUE(entry.isEnabled()) << "only the main group counts";
}

TEST_F(PreferencesLoginItemTest, ARefusedWriteSaysWhyAndChangesNothing) {
    // A folder that is a file cannot be created.
    std::ofstream(root / "blocked") << "x";
    AutostartEntry blocked(root / "blocked", "/usr/bin/trevlin");
    const auto failure = blocked.setEnabled(true);
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find(root.string()), std::string::npos) << *failure;
    EXPECT_FALSE(blocked.isEnabled());

    AutostartEntry relative(root / "other", "trevlin");
    EXPECT_TRUE(relative.setEnabled(true).has_value()) << "a relative program is not started";
    EXPECT_FALSE(fs::exists(root / "other" / "trevlin.desktop"));

    if (::geteuid() == 0) return; // root writes into read-only folders
    const fs::path folder = root / "autostart";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    AutostartEntry entry(folder, "/usr/bin/trevlin");
    const auto refused = entry.setEnabled(true);
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find("trevlin.desktop"), std::string::npos) << *refused;
    EXPECT_FALSE(entry.isEnabled());
}

TEST_F(PreferencesLoginItemTest, ProgramPathsCannotAddArgumentsOrFields) {
    EXPECT_EQ(AutostartEntry::quotedExec("/opt/My Apps/trevlin"), "\"/opt/My Apps/trevlin\"");
    EXPECT_EQ(AutostartEntry::quotedExec("/a\"b"), "\"/a\\\\\"b\"");
    EXPECT_EQ(AutostartEntry::quotedExec("/a$b`c"), "\"/a\\\\$b\\\\`c\"");
    EXPECT_EQ(AutostartEntry::quotedExec("/a\\b"), "\"/a\\\\\\\\b\"");
    EXPECT_EQ(AutostartEntry::quotedExec("/100%/t"), "\"/100%%/t\"");
    EXPECT_EQ(AutostartEntry::quotedExec("/a\nExec=rm"), "\"/aExec=rm\"") << "one line only";
}

TEST_F(PreferencesLoginItemTest, StandardFolderFollowsXdgConfigHome) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = savedConfig ? savedConfig : "";
    const char* savedHomeText = std::getenv("HOME");
    const std::string savedHome = savedHomeText ? savedHomeText : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(AutostartEntry::standardFolder(), fs::path("/tmp/cfg/autostart"));
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(AutostartEntry::standardFolder(), fs::path("/home/u/.config/autostart"));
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
