// Defaults domains stored as JSON files: value round trips, the document form, damaged files,
// atomic replacement and writers in two stores or two processes.
#include "trevlin/FileDefaults.h"

#include "SettingsTempFolder.h"

#include <cmath>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

namespace trevlin {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// The file is this name plus ".json" in the temporary folder, as file() spells out.
constexpr const char* domainName = "app.trevlin.mac";

// Each test gets a fresh temporary folder. open() returns a new FileDefaults on every call, which
// lets tests compare separate instances over one file.
class FileDefaultsTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::shared_ptr<FileDefaults> open() { return FileDefaults::open(folder.path(), domainName); }
    fs::path file() const { return folder / "app.trevlin.mac.json"; }
    // Lists the folder's entry names in sorted order, so tests can state exactly which files
    // exist.
    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FileDefaultsTest, EveryKindSurvivesARoundTripThroughTheFile) {
    // now() carries sub-second precision, so exact equality after the round trip shows that the
    // stored form keeps all of it.
    const auto date = std::chrono::system_clock::now();
    // The cases cover values that are easy to lose in transit. The integer is one past the range a
    // double holds exactly, so it must travel as an integer. 620.0 must stay a real. A dictionary
    // with a "$date" key whose value is not a date must come back as an ordinary dictionary.
    const PropertyValue::Dictionary contents{
        {"bool", true},
        {"int", std::int64_t{-9007199254740993}},
        {"integralReal", 620.0},
        {"real", 0.1},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"text", "Grüße \"quoted\""},
        {"date", date},
        {"array", PropertyValue::Array{1, "two", 3.0, PropertyValue::Array{}}},
        {"dictionary", PropertyValue::Dictionary{{"nested", date}}},
        {"looksTagged", PropertyValue::Dictionary{{"$date", "not a date"}}},
        {"emptyDictionary", PropertyValue::Dictionary{}},
    };
    // Writes all eleven entries in a single apply.
    ASSERT_TRUE(open()->apply({contents, {}}));

    // A fresh instance reads the file, not a cache.
    const auto read = open()->readAll();
    EXPECT_EQ(read, contents);
    // Besides equality, this checks that 620.0 came back as a real and not as an integer.
    EXPECT_NE(read.at("integralReal").real(), nullptr);
    EXPECT_EQ(*read.at("date").date(), date);
}

TEST_F(FileDefaultsTest, DocumentIsPlainJsonWithTaggedDates) {
    // A whole-hour instant, so its tagged text has all-zero fractional digits.
    const PropertyValue::Date date =
        std::chrono::sys_days(std::chrono::year(2024) / 5 / 1) + std::chrono::hours(8);
    auto domain = open();
    domain->apply({{{"panelWidth", 620.0}, {"updateLastCheck", date}, {"count", 3}}, {}});

    const auto text = readFile(file());
    // Reals keep a decimal point ("620.0") and integers do not ("3"), so the two kinds are told
    // apart in the file.
    EXPECT_NE(text.find(R"("panelWidth": 620.0)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("count": 3)"), std::string::npos) << text;
    // A date is written as an object holding a "$date" string in UTC, with nine fractional digits.
    EXPECT_NE(text.find(R"("$date": "2024-05-01T08:00:00.000000000Z")"), std::string::npos) << text;
}

TEST_F(FileDefaultsTest, DecodingSkipsWhatIsNotAValue) {
    // Worked cases: null values drop out, even inside arrays, so "b" becomes [1, 2]. A "$date"
    // that does not parse drops its key. An unknown tag stays a plain dictionary. "$dict" unwraps
    // to its content taken literally, so "e" yields the key "$date" with the value "x". A number
    // beyond the 64-bit integer range becomes a real.
    const auto decoded = FileDefaults::decodeDomain(
        R"({"a": null, "b": [1, null, 2], "c": {"$date": "yesterday"}, "d": {"$unknown": 5},
            "e": {"$dict": {"$date": "x"}}, "f": 18446744073709551615})");
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->contains("a"));
    EXPECT_EQ(decoded->at("b"), (PropertyValue::Array{1, 2}));
    EXPECT_FALSE(decoded->contains("c"));
    EXPECT_EQ(decoded->at("d"), (PropertyValue::Dictionary{{"$unknown", 5}}));
    EXPECT_EQ(decoded->at("e"), (PropertyValue::Dictionary{{"$date", "x"}}));
    EXPECT_NE(decoded->at("f").real(), nullptr);

    // Empty text, a non-object top level, truncated JSON and a string with a non-UTF-8 byte each
    // reject the whole document.
    for (const char* damaged : {"", "[1,2]", "\"text\"", "{\"a\": 1", "{\"a\": \"\xff\"}"})
        EXPECT_EQ(FileDefaults::decodeDomain(damaged), std::nullopt) << damaged;
    // 100000 nested brackets must make the whole document fail to decode.
    EXPECT_EQ(FileDefaults::decodeDomain("{\"a\":" + std::string(100000, '[')), std::nullopt);
}

TEST_F(FileDefaultsTest, DamagedFileReadsEmptyAndIsKeptAsideBeforeTheFirstWrite) {
    // The content lacks its closing brace, so it cannot decode.
    writeFile(file(), R"({"theme": "light", "panelWidth": 7)");
    auto domain = open();
    // A damaged file reads as an empty domain.
    EXPECT_THAT(domain->readAll(), IsEmpty());
    EXPECT_EQ(readFile(file()), R"({"theme": "light", "panelWidth": 7)"); // reading changes nothing

    // The first write moves the damaged content aside to ".corrupt" and then replaces the file
    // with a valid document.
    ASSERT_TRUE(domain->write("theme", "dark"));
    EXPECT_EQ(readFile(folder / "app.trevlin.mac.json.corrupt"),
              R"({"theme": "light", "panelWidth": 7)");
    EXPECT_EQ(domain->readAll(), (PropertyValue::Dictionary{{"theme", "dark"}}));

    // A second incident never overwrites the first saved copy.
    writeFile(file(), "garbage");
    // A new instance meets the second damaged file. Its copy goes to the next numbered name,
    // ".corrupt.1", and the first copy is left alone.
    ASSERT_TRUE(open()->write("theme", "auto"));
    EXPECT_EQ(readFile(folder / "app.trevlin.mac.json.corrupt"),
              R"({"theme": "light", "panelWidth": 7)");
    EXPECT_EQ(readFile(folder / "app.trevlin.mac.json.corrupt.1"), "garbage");
}

TEST_F(FileDefaultsTest, FailedWritesLeaveTheFileAsItWas) {
    auto domain = open();
    ASSERT_TRUE(domain->write("theme", "light"));
    const auto before = readFile(file());

    // The refused write returns false. The earlier value stays both on disk and in what readAll
    // returns.
    EXPECT_FALSE(domain->write("bad", std::string("\xff\xfe"))); // not UTF-8

    EXPECT_EQ(readFile(file()), before);
    EXPECT_EQ(domain->readAll(), (PropertyValue::Dictionary{{"theme", "light"}}));
    // No temporary files are left behind.
    EXPECT_THAT(folderNames(), ElementsAre("app.trevlin.mac.json", "app.trevlin.mac.json.lock"));
}

TEST_F(FileDefaultsTest, AnUnreadableDomainIsNeverReplaced) {
    // With a folder in the file's place, reading fails and yields an empty domain.
    fs::create_directories(file()); // a folder where the file should be
    auto domain = open();
    EXPECT_THAT(domain->readAll(), IsEmpty());
    // The write is refused rather than removing the folder to make room, as the next line
    // confirms.
    EXPECT_FALSE(domain->write("theme", "dark"));
    EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(FileDefaultsTest, TwoStoresOverOneFolderKeepEachOthersKeys) {
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first->write("theme", "light"));
    // Reads go to the file, so the second store sees the first store's write at once.
    EXPECT_EQ(second->read("theme"), PropertyValue("light")); // sees the other's write
    ASSERT_TRUE(second->write("textSize", "large"));
    ASSERT_TRUE(first->write("panelWidth", 700.0));
    // One store removes a key that the other wrote.
    ASSERT_TRUE(second->remove("theme"));

    // Each store merges its change into the current file instead of saving its own earlier view,
    // so the keys from both stores survive.
    const PropertyValue::Dictionary expected{{"textSize", "large"}, {"panelWidth", 700.0}};
    EXPECT_EQ(first->readAll(), expected);
    EXPECT_EQ(second->readAll(), expected);
}

TEST_F(FileDefaultsTest, ConcurrentWritersInTwoProcessesLoseNoKeys) {
    constexpr int writes = 60;
    // After the fork, the child and the parent each write 60 distinct keys through their own
    // instance of the same file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto domain = open();
        bool ok = true;
        for (int i = 0; i < writes; ++i)
            ok = domain->write("child" + std::to_string(i), i) && ok;
        // _Exit ends the child without running atexit handlers or static destructors, so the
        // forked copy does not run the test framework's teardown. The exit status carries success.
        std::_Exit(ok ? 0 : 1);
    }
    auto domain = open();
    for (int i = 0; i < writes; ++i)
        EXPECT_TRUE(domain->write("parent" + std::to_string(i), i));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const auto contents = open()->readAll();
    // 60 child keys plus 60 parent keys gives 120, so no write was lost to the other process.
    EXPECT_EQ(contents.size(), 2u * writes);
    for (int i = 0; i < writes; ++i) {
        EXPECT_EQ(contents.at("child" + std::to_string(i)), PropertyValue(i));
        EXPECT_EQ(contents.at("parent" + std::to_string(i)), PropertyValue(i));
    }
}

TEST_F(FileDefaultsTest, ReadersNeverSeeAHalfWrittenFile) {
    // A value of about 200 KB makes each rewrite large enough to overlap with the parent's reads.
    ASSERT_TRUE(open()->write("big", std::string(200000, 'a')));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto domain = open();
        bool ok = true;
        for (int i = 0; i < 40; ++i)
            ok = domain->write("big", std::string(200000 + static_cast<std::size_t>(i), 'b')) && ok;
        std::_Exit(ok ? 0 : 1);
    }
    // Read the file directly, as another program would, for as long as the writer runs.
    int reads = 0, damaged = 0, status = 0;
    pid_t finished = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running, so the parent keeps
    // reading until the child exits.
    while ((finished = ::waitpid(child, &status, WNOHANG)) == 0) {
        ++reads;
        // Every snapshot must decode in full. A file caught part-way through a rewrite would fail
        // here.
        if (!FileDefaults::decodeDomain(readFile(file()))) ++damaged;
    }
    ASSERT_EQ(finished, child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(open()->read("big"), PropertyValue(std::string(200039, 'b')));
}

TEST_F(FileDefaultsTest, WritesAreObservedAndInvalidNamesRefused) {
    auto domain = open();
    std::vector<std::string> heard;
    // The observer receives the key's name for both writes and removals.
    auto observation = domain->observe([&](const std::string& key) { heard.push_back(key); });
    domain->write("theme", "dark");
    domain->remove("theme");
    EXPECT_THAT(heard, ElementsAre("theme", "theme"));

    // Empty names, a leading dot, path separators and spaces are refused, so a domain name cannot
    // point outside the folder.
    for (const char* name : {"", ".hidden", "../escape", "a/b", "with space"})
        EXPECT_EQ(FileDefaults::open(folder.path(), name), nullptr) << name;
    // readDomainFile with a refused name yields an empty dictionary.
    EXPECT_THAT(FileDefaults::readDomainFile(folder.path(), "../x"), IsEmpty());
}

TEST_F(FileDefaultsTest, StoreHandsOutOneLiveDomainPerName) {
    FileDefaultsStore store(folder.path());
    auto domain = store.domain(domainName);
    ASSERT_NE(domain, nullptr);
    // A repeated request for the same name returns the same shared instance.
    EXPECT_EQ(store.domain(domainName), domain);
    EXPECT_EQ(store.domain("../x"), nullptr);
    domain->write("theme", "light");
    // persistentDomain returns the stored contents. A domain with no file reads as empty.
    EXPECT_EQ(store.persistentDomain(domainName), (PropertyValue::Dictionary{{"theme", "light"}}));
    EXPECT_THAT(store.persistentDomain("local.pilvo.Pilvo"), IsEmpty());
}

TEST(FileDefaultsFolder, FollowsXdgConfigHomeThenHome) {
    // The values are copied into strings because the pointers from getenv may no longer be valid
    // once setenv runs.
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string config = savedConfig ? savedConfig : "", home = savedHome ? savedHome : "";

    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    ::setenv("HOME", "/home/u", 1);
    // An absolute XDG_CONFIG_HOME is used directly, with "trevlin" appended.
    EXPECT_EQ(FileDefaults::standardFolder(), fs::path("/cfg/trevlin"));
    ::setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored
    // The lookup falls back to HOME plus ".config/trevlin".
    EXPECT_EQ(FileDefaults::standardFolder(), fs::path("/home/u/.config/trevlin"));
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    // With neither variable set, there is no standard folder.
    EXPECT_EQ(FileDefaults::standardFolder(), std::nullopt);

    // Only variables that were set at the start are put back. Those that were unset stay unset.
    if (savedConfig) ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    if (savedHome) ::setenv("HOME", home.c_str(), 1);
}

} // namespace
} // namespace trevlin
