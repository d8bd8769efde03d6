// The running build's number and the distribution from os-release: the two facts the update
// check compares and the issue report carries.
#include "support/RunningBuild.h"

#include "support/OsRelease.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace trevlin {
namespace {

// Each case pairs a text with what parseBuildNumber must return: a number, or nullopt when the
// whole text is refused. The accepted range is exactly that of int64, so "9223372036854775808",
// one past INT64_MAX, is refused rather than wrapped. Surrounding spaces, decimals, doubled signs
// and hex are all refused.
TEST(RunningBuild, TheBuildNumberIsADecimalIntegerWithAnOptionalSign) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> number;
    };
    const Case cases[] = {
        {"42", 42},
        {"+42", 42},
        {"-7", -7},
        {"007", 7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {" 42", std::nullopt},
        {"42 ", std::nullopt},
        {"4.2", std::nullopt},
        {"1.0", std::nullopt},
        {"--1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        // Streaming c.text names the failing case, since one test body covers the whole table.
        EXPECT_EQ(RunningBuild::parseBuildNumber(c.text), c.number) << c.text;
    }
    // A default RunningBuild carries no build, so buildNumber is nullopt and displayVersion falls
    // back to "unknown".
    EXPECT_EQ(RunningBuild{}.buildNumber(), std::nullopt);
    EXPECT_EQ(RunningBuild{}.displayVersion(), "unknown");
    // The extra parentheses keep the braced initializer's comma from splitting the macro's
    // arguments. "+12" yielding 12 matches the table's "+42" case for a build text held by the
    // object.
    EXPECT_EQ((RunningBuild{"1.2", "+12"}.buildNumber()), 12);
}

// This reads the real running program. A version is required and must contain a dot, for example
// "1.2", while a build is optional.
TEST(RunningBuild, ThisProgramCarriesTheProjectVersion) {
    const RunningBuild build = RunningBuild::current();
    ASSERT_TRUE(build.version.has_value());
    EXPECT_NE(build.version->find('.'), std::string::npos) << *build.version;
    // A build number, when the build has one, is a number the update check can compare.
    if (build.build) {
        EXPECT_TRUE(build.buildNumber().has_value()) << *build.build;
    }
}

// The expectations below require several rules. Comment and blank lines and a line with an empty
// key are skipped. Double and single quotes are stripped, and a CRLF ending does not leak into
// VERSION_ID. Backslash escapes are resolved, while an unterminated quote or a key with lower case
// or a hyphen yields no entry.
TEST(OsRelease, ParsesTheShellLikeAssignments) {
    const OsRelease release = OsRelease::parse("# comment\n"
                                               "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                               "NAME='Debian GNU/Linux'\n"
                                               "VERSION_ID=\"12\"\r\n"
                                               "ID=debian\n"
                                               "HOME_URL=\"https://www.debian.org/\"\n"
                                               "ESCAPED=\"a \\\"quoted\\\" \\$word\"\n"
                                               "BROKEN=\"no end\n"
                                               "lower-case=x\n"
                                               "=nothing\n"
                                               "   \n");
    EXPECT_EQ(release.value("NAME"), "Debian GNU/Linux");
    EXPECT_EQ(release.value("VERSION_ID"), "12");
    EXPECT_EQ(release.value("ID"), "debian");
    EXPECT_EQ(release.value("ESCAPED"), "a \"quoted\" $word");
    EXPECT_EQ(release.value("BROKEN"), std::nullopt);
    EXPECT_EQ(release.value("lower-case"), std::nullopt);
    // The description is NAME, a space and VERSION_ID; the "(bookworm)" in PRETTY_NAME does not
    // appear in it.
    EXPECT_EQ(release.description(), "Debian GNU/Linux 12");
    EXPECT_EQ(release.version(), (OSVersion{12, 0, 0}));
}

TEST(OsRelease, VersionIdBecomesTheComparedSystemVersion) {
    struct Case {
        const char* versionId; // nullptr: no VERSION_ID line
        std::optional<OSVersion> version;
        const char* description;
    };
    // Up to three dot-separated numbers become a version, with missing parts zero, so "24.04"
    // gives {24, 4, 0}. Four parts or a word give nullopt, while the description still shows the
    // raw text.
    const Case cases[] = {
        {"12", OSVersion{12, 0, 0}, "Distro 12"},
        {"24.04", OSVersion{24, 4, 0}, "Distro 24.04"},
        {"3.19.1", OSVersion{3, 19, 1}, "Distro 3.19.1"},
        {"1.2.3.4", std::nullopt, "Distro 1.2.3.4"},
        {"rolling", std::nullopt, "Distro rolling"},
        {"", std::nullopt, "Distro"},
        {nullptr, std::nullopt, "Distro"},
    };
    for (const Case& c : cases) {
        std::string text = "NAME=Distro\n";
        // nullptr leaves the VERSION_ID line out entirely, whereas "" writes an empty quoted
        // value; both give the bare "Distro".
        if (c.versionId) text += std::string("VERSION_ID=\"") + c.versionId + "\"\n";
        const OsRelease release = OsRelease::parse(text);
        EXPECT_EQ(release.version(), c.version) << text;
        EXPECT_EQ(release.description(), c.description) << text;
    }
    // Without a NAME, the description falls back to "Linux".
    EXPECT_EQ(OsRelease::parse("").description(), "Linux");
}

TEST(OsRelease, ReadsAFileAndAMissingOneIsEmpty) {
    // The process id in the folder name keeps test runs in separate processes from sharing one
    // folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("trevlin-os-release-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream is destroyed, and so flushed, at the end of this statement, before read
    // opens the file.
    std::ofstream(folder / "os-release") << "NAME=\"Fedora Linux\"\nVERSION_ID=40\n";
    EXPECT_EQ(OsRelease::read(folder / "os-release").description(), "Fedora Linux 40");
    // A missing file yields an empty field set instead of an error.
    EXPECT_TRUE(OsRelease::read(folder / "missing").fields.empty());
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace trevlin
