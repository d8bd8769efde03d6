// The hotkey journal's byte form, its strict reader, atomic writes and its standard location.
#include "trevlin/HotKeyJournal.h"

#include "SettingsTempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace trevlin {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::writeFile;
using Entry = HotKeyJournal::Entry;
namespace fs = std::filesystem;

TEST(HotKeyJournal, EncodesCompactlyWithOwnerFirst) {
    // The encoding is compact, with no spaces, and ownerPID comes before keys.
    EXPECT_EQ(HotKeyJournal::encode({4127, {1, 2, 6}}), R"({"ownerPID":4127,"keys":[1,2,6]})");
    // The minimum 32-bit value is written as -2147483647 - 1 because the literal 2147483648 does
    // not fit in an int before it is negated.
    EXPECT_EQ(HotKeyJournal::encode({-2147483647 - 1, {}}),
              R"({"ownerPID":-2147483648,"keys":[]})");
}

TEST(HotKeyJournal, ParsesValidJournals) {
    // The reader accepts white space, either field order and extra fields. It keeps the 32-bit
    // extremes and the stored key order unchanged.
    const std::vector<std::pair<std::string, Entry>> table = {
        {R"({"ownerPID":4127,"keys":[1,2,6]})", {4127, {1, 2, 6}}},
        {" {\n \"keys\" : [ 6 ] ,\t\"ownerPID\" : 7 }\n", {7, {6}}},
        {R"({"ownerPID":0,"keys":[]})", {0, {}}},
        {R"({"ownerPID":2147483647,"keys":[-2147483648,2147483647]})",
         {2147483647, {-2147483647 - 1, 2147483647}}},
        {R"({"ownerPID":-1,"keys":[3,1]})", {-1, {3, 1}}}, // stored order is kept
        {R"({"ownerPID":5,"keys":[1],"note":"x"})", {5, {1}}},
    };
    for (const auto& [bytes, entry] : table)
        EXPECT_EQ(HotKeyJournal::parse(bytes), entry) << bytes;
}

TEST(HotKeyJournal, RefusesAnythingElseAsAWhole) {
    // Each entry fails for its own reason. These include the wrong top-level type, a missing
    // field, and a pid of the wrong type, including 1.0 and 1e2. They also include a pid or key
    // outside the 32-bit range, keys that are not an array of integers, trailing or truncated
    // text, a non-UTF-8 byte in an extra field and a leading NUL.
    const std::vector<std::string> table = {
        "",
        "not json",
        "null",
        "[1,2,6]",
        R"({"ownerPID":1})",
        R"({"keys":[1]})",
        R"({"ownerPID":"1","keys":[1]})",
        R"({"ownerPID":true,"keys":[1]})",
        R"({"ownerPID":null,"keys":[1]})",
        R"({"ownerPID":1.0,"keys":[1]})",
        R"({"ownerPID":1e2,"keys":[1]})",
        R"({"ownerPID":2147483648,"keys":[1]})",
        R"({"ownerPID":-2147483649,"keys":[1]})",
        R"({"ownerPID":18446744073709551616,"keys":[1]})",
        R"({"ownerPID":1,"keys":1})",
        R"({"ownerPID":1,"keys":{"a":1}})",
        R"({"ownerPID":1,"keys":[1,"2"]})",
        R"({"ownerPID":1,"keys":[1,null]})",
        R"({"ownerPID":1,"keys":[1,[2]]})",
        R"({"ownerPID":1,"keys":[1,2.5]})",
        R"({"ownerPID":1,"keys":[4294967297]})",
        R"({"ownerPID":1,"keys":[1,2,6]} trailing)",
        R"({"ownerPID":1,"keys":[1,2,6])",
        std::string("{\"ownerPID\":1,\"keys\":[1],\"x\":\"\xff\xfe\"}"),
        std::string(1, '\0') + R"({"ownerPID":1,"keys":[1]})",
    };
    for (const std::string& bytes : table)
        EXPECT_EQ(HotKeyJournal::parse(bytes), std::nullopt) << bytes;
}

TEST(HotKeyJournal, WriteCreatesTheFolderAndReadsBack) {
    TempFolder dir;
    // The nested folders do not exist yet, so write must create them.
    const HotKeyJournal journal(dir / "deep" / "er" / "disabled-hotkeys.json");
    // A missing file reads as Entry::empty().
    EXPECT_EQ(journal.read(), Entry::empty()); // missing file

    // write returns false on success and true on failure, as the failure tests below show.
    ASSERT_FALSE(journal.write({4127, {1, 2, 6}}));
    EXPECT_EQ(readFile(journal.url()), R"({"ownerPID":4127,"keys":[1,2,6]})");
    EXPECT_EQ(journal.read(), (Entry{4127, {1, 2, 6}}));

    // Replacing leaves exactly the journal in the folder: no temporary file behind.
    ASSERT_FALSE(journal.write({9, {6}}));
    EXPECT_EQ(journal.read(), (Entry{9, {6}}));
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(journal.url().parent_path()))
        files.push_back(item.path());
    // The folder holds only the journal, so the temporary file used for the replacement is gone.
    EXPECT_EQ(files, std::vector<fs::path>{journal.url()});

    journal.clear();
    EXPECT_FALSE(fs::exists(journal.url()));
    // Clearing again when the file is already missing is accepted without error.
    journal.clear(); // a missing file is fine too
    EXPECT_EQ(journal.read(), Entry::empty());
}

TEST(HotKeyJournal, UnreadableOrMalformedFilesReadAsEmpty) {
    TempFolder dir;
    const HotKeyJournal journal(dir / "disabled-hotkeys.json");
    // A single string among the keys makes the whole file read as empty, not as a partial list.
    writeFile(journal.url(), R"({"ownerPID":1,"keys":["1"]})");
    EXPECT_EQ(journal.read(), Entry::empty());
    fs::remove(journal.url());
    fs::create_directory(journal.url()); // a folder where the file should be
    EXPECT_EQ(journal.read(), Entry::empty());
}

TEST(HotKeyJournal, AFileBeyondTheSizeCapReadsAsEmpty) {
    TempFolder dir;
    const HotKeyJournal journal(dir / "disabled-hotkeys.json");
    // A valid document that each case pads to its size under test.
    const std::string valid = HotKeyJournal::encode({4127, {1, 2}});
    // Valid JSON either way: trailing white space pads it to the size under test.
    const struct {
        std::size_t size;
        Entry expected;
    } cases[] = {
        {HotKeyJournal::maximumSize, {4127, {1, 2}}},
        {HotKeyJournal::maximumSize + 1, Entry::empty()},
        {8 * HotKeyJournal::maximumSize, Entry::empty()},
    };
    for (const auto& c : cases) {
        // Pads with spaces to exactly c.size bytes. The unsigned subtraction assumes maximumSize
        // is at least the length of the valid document.
        writeFile(journal.url(), valid + std::string(c.size - valid.size(), ' '));
        EXPECT_EQ(journal.read(), c.expected) << c.size;
    }
}

TEST(HotKeyJournal, WriteFailuresAreReportedAndLeaveTheOldJournal) {
    TempFolder dir;
    // The folder cannot be created: a file stands in its place.
    writeFile(dir / "blocker", "x");
    const HotKeyJournal blocked(dir / "blocker" / "disabled-hotkeys.json");
    // write reports the failure by returning true.
    EXPECT_TRUE(blocked.write({1, {1}}));

    // The journal itself is a folder: the rename fails, the temporary file is removed.
    const HotKeyJournal folder(dir / "sub" / "disabled-hotkeys.json");
    // A folder with a child inside sits at the journal's path, so the renamed temporary file
    // cannot replace it.
    fs::create_directories(folder.url() / "inside");
    EXPECT_TRUE(folder.write({1, {1}}));
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& item : fs::directory_iterator(dir / "sub"))
        ++count;
    // Only the journal-path folder remains in "sub", so the temporary file was removed after the
    // failed rename.
    EXPECT_EQ(count, 1u);
}

TEST(HotKeyJournal, WriteIntoAReadOnlyFolderKeepsTheEarlierJournal) {
    // The superuser ignores permission bits, so the test would not fail as intended there.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    TempFolder dir;
    const HotKeyJournal journal(dir / "ro" / "disabled-hotkeys.json");
    // The first write succeeds while the folder is still writable.
    ASSERT_FALSE(journal.write({3, {1, 2}}));
    // With read and search permission but no write permission, no new file can be created in the
    // folder.
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(journal.write({4, {6}}));
    // The earlier journal is still read back unchanged.
    EXPECT_EQ(journal.read(), (Entry{3, {1, 2}}));
    // Write permission is restored so the folder can be removed afterwards.
    fs::permissions(dir / "ro", fs::perms::owner_all);
}

TEST(HotKeyJournal, StandardLocationMovesTheFormerJournal) {
    TempFolder dir;
    const fs::path current = dir / "Trevlin" / "disabled-hotkeys.json";
    const fs::path former = dir / "Pilvo" / "disabled-hotkeys.json";

    // standard places the journal in a "Trevlin" subfolder of the given base folder.
    EXPECT_EQ(HotKeyJournal::standard(dir.path()).url(), current);
    EXPECT_FALSE(fs::exists(dir / "Trevlin")); // locating creates nothing

    // A journal written at the former location, before the standard location is first resolved.
    writeFile(former, R"({"ownerPID":77,"keys":[1]})");
    const HotKeyJournal journal = HotKeyJournal::standard(dir.path());
    // Resolving the standard location moves the former journal to the new path and removes the
    // former folder.
    EXPECT_EQ(journal.read(), (Entry{77, {1}}));
    EXPECT_FALSE(fs::exists(dir / "Pilvo"));
}

TEST(HotKeyJournal, ApplicationSupportFollowsXdgDataHome) {
    struct Case {
        const char* xdgDataHome;
        const char* home;
        std::optional<fs::path> expected;
    };
    // Worked cases: an absolute XDG_DATA_HOME is used as it is. If it is unset, empty or relative,
    // HOME plus ".local/share" is used instead. Without an absolute HOME, there is no result.
    const std::vector<Case> cases = {
        {"/data", "/home/u", fs::path("/data")},
        {nullptr, "/home/u", fs::path("/home/u/.local/share")},
        {"", "/home/u", fs::path("/home/u/.local/share")},
        {"relative/data", "/home/u", fs::path("/home/u/.local/share")},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "", std::nullopt},
        {nullptr, "relative", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applicationSupportDirectory(c.xdgDataHome, c.home), c.expected)
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " / "
            << (c.home ? c.home : "(unset)");
}

} // namespace
} // namespace trevlin
