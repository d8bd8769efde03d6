// Symbolic hotkeys kept in a folder are one state for every desktop (and process) that uses it,
// the way the real window server's setting outlives the process that changed it.
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SymbolicHotKeyStore.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>

namespace trevlin::sim {
namespace {

// Each test gets a folder under the temp directory named from the test name and pid, so runs do
// not collide. It is removed before and after each test.
class SimHotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder =
            std::filesystem::temp_directory_path() /
            ("trevlin-hotkeys-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // writeFile bypasses the store and writes the store's file directly, creating the folder if
    // needed.
    void writeFile(const std::string& text) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / SymbolicHotKeyStore::fileName) << text;
    }
    std::string readFile() {
        std::ifstream in(folder / SymbolicHotKeyStore::fileName);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder;
};

// app and watchdog share one folder, while elsewhere has none and keeps a separate state.
// Disabling 1 and 2 writes {"disabled":[1,2]}, which the other desktop reads. Re-enabling both
// leaves an empty list rather than deleting the file.
TEST_F(SimHotKeys, TwoDesktopsSharingAFolderSeeOneState) {
    SimDesktop app({.hotKeyFolder = folder});
    SimDesktop watchdog({.hotKeyFolder = folder});
    SimDesktop elsewhere;

    EXPECT_EQ(watchdog.isHotKeyEnabled(1), true) << "everything is on without a file";
    EXPECT_TRUE(app.windowServer().setSymbolicHotKeyEnabled(1, false));
    EXPECT_TRUE(app.windowServer().setSymbolicHotKeyEnabled(2, false));
    EXPECT_EQ(readFile(), R"({"disabled":[1,2]})");
    EXPECT_EQ(watchdog.windowServer().isSymbolicHotKeyEnabled(1), false);
    EXPECT_EQ(elsewhere.isHotKeyEnabled(1), true) << "a desktop without the folder is separate";

    // The other process restores what the first one left off.
    EXPECT_TRUE(watchdog.windowServer().setSymbolicHotKeyEnabled(1, true));
    EXPECT_TRUE(watchdog.windowServer().setSymbolicHotKeyEnabled(2, true));
    EXPECT_EQ(app.isHotKeyEnabled(1), true);
    EXPECT_EQ(app.isHotKeyEnabled(2), true);
    EXPECT_EQ(readFile(), R"({"disabled":[]})");
}

// For each unreadable content, isEnabled gives no answer. The next setEnabled still succeeds and
// rewrites the file, after which 1 is enabled and 6 disabled, so the bad content was discarded
// rather than merged.
TEST_F(SimHotKeys, AnUnreadableFileIsNoAnswerAndTheNextChangeRepairsIt) {
    for (const char* bad :
         {"not json", R"({"disabled":"1"})", R"({"disabled":[1.5]})",
          R"({"disabled":[4294967296]})", R"({"disabled":[18446744073709551615]})", R"([1,2])"}) {
        SCOPED_TRACE(bad);
        writeFile(bad);
        SymbolicHotKeyStore store(folder);
        EXPECT_EQ(store.isEnabled(1), std::nullopt);
        EXPECT_TRUE(store.setEnabled(6, false));
        EXPECT_EQ(store.isEnabled(1), true);
        EXPECT_EQ(store.isEnabled(6), false);
    }
}

// A directory in the file's place gives no answer for reads and refuses writes, without throwing.
// A desktop on that folder still starts and passes the same answers through its window server.
TEST_F(SimHotKeys, AFolderWhereTheFileBelongsIsNoAnswerAndNothingThrows) {
    std::filesystem::create_directories(folder / SymbolicHotKeyStore::fileName / "inside");
    SymbolicHotKeyStore store(folder);
    EXPECT_EQ(store.isEnabled(1), std::nullopt);
    EXPECT_TRUE(store.disabled().empty());
    EXPECT_FALSE(store.setEnabled(1, false));
    EXPECT_EQ(store.isEnabled(1), std::nullopt);

    // A desktop on that folder starts and answers through its window server.
    SimDesktop desktop({.hotKeyFolder = folder});
    EXPECT_EQ(desktop.windowServer().isSymbolicHotKeyEnabled(1), std::nullopt);
    EXPECT_FALSE(desktop.windowServer().setSymbolicHotKeyEnabled(1, false));
}

// The reader must see every rewrite, including an immediate same-size rewrite whose time stamp may
// not have changed. The 250 ms sleeps let stamps settle before the next change, whether it comes
// from another store or a direct write. Removing the file empties the set and makes every id
// enabled.
TEST_F(SimHotKeys, EveryChangeOfTheFileIsSeenHoweverSoonOrLateItComes) {
    writeFile(R"({"disabled":[1]})");
    SymbolicHotKeyStore reader(folder);
    SymbolicHotKeyStore writer(folder);
    EXPECT_EQ(reader.isEnabled(1), false);
    // Rewritten in place at once, same size: the time stamp may not have moved yet.
    writeFile(R"({"disabled":[2]})");
    EXPECT_EQ(reader.isEnabled(1), true);
    EXPECT_EQ(reader.isEnabled(2), false);
    // Settled, then replaced by another store and rewritten in place again.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(reader.isEnabled(2), false);
    EXPECT_TRUE(writer.setEnabled(6, false));
    EXPECT_EQ(reader.disabled(), (std::set<SymbolicHotKeyId>{2, 6}));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(reader.isEnabled(6), false);
    writeFile(R"({"disabled":[7,8]})");
    EXPECT_EQ(reader.disabled(), (std::set<SymbolicHotKeyId>{7, 8}));
    std::filesystem::remove(folder / SymbolicHotKeyStore::fileName);
    EXPECT_TRUE(reader.disabled().empty());
    EXPECT_EQ(reader.isEnabled(7), true);
}

// The store's folder would sit below a regular file, so it cannot be created and the change is
// refused. With no file found, the id reads as enabled.
TEST_F(SimHotKeys, AFolderThatCannotBeCreatedRefusesTheChange) {
    writeFile("{}");
    SymbolicHotKeyStore store(folder / SymbolicHotKeyStore::fileName / "below-a-file");
    EXPECT_FALSE(store.setEnabled(1, false));
    EXPECT_EQ(store.isEnabled(1), true);
}

} // namespace
} // namespace trevlin::sim
