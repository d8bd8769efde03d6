// The window diagnostics report: when it is written, its exact text, and where it goes.
#include "tracking/WindowDump.h"

#include "TrackerFixture.h"
#include "trevlin/SettingKeys.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <limits>
#include <sstream>

namespace trevlin::testing {
namespace {

// Reads the whole file in binary mode, so the bytes arrive unchanged. Returns std::nullopt when
// the file cannot be opened, which keeps a missing report apart from an empty one.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Window options with only the frame set. The report prints that frame as pos and size, and from
// the server as bounds.
sim::WindowOptions framed(Rect frame) {
    sim::WindowOptions options;
    options.frame = frame;
    return options;
}

class WindowDumpTest : public TrackerTest {
protected:
    // Where the report is expected: the fixture's log folder joined with WindowDump::fileName.
    std::filesystem::path dumpFile() const { return logFolder() / WindowDump::fileName; }
};

TEST_F(WindowDumpTest, WrittenOnlyWhenTheDefaultIsTrue) {
    desktop.launch("App").window("W");
    start();
    snapshot();
    // Both an unset setting and one set to false write nothing; only true produces the file.
    EXPECT_FALSE(std::filesystem::exists(dumpFile()));
    SettingKeys::debugWindowDump.write(*defaults, false);
    snapshot();
    EXPECT_FALSE(std::filesystem::exists(dumpFile()));
    SettingKeys::debugWindowDump.write(*defaults, true);
    snapshot();
    EXPECT_TRUE(std::filesystem::exists(dumpFile()));
}

TEST_F(WindowDumpTest, ReportShowsWhatEachSourceKnowsAndTheAdmissionOfEachWindow) {
    auto editor = desktop.launch("Editor");
    start();
    auto doc = editor.window("Doc", framed({{10, 20}, {800, 600}}));
    auto everywhereOptions = framed({{0, 0}, {300, 200}});
    everywhereOptions.spaces = std::vector<SpaceId>{};
    auto everywhere = editor.window("Everywhere", everywhereOptions);
    // Reads of the focused and position attributes fail. The report shows these as focused=- and
    // pos=-, while size still prints.
    everywhere.failRead(std::string(ax::focused)).failRead(std::string(ax::position));
    auto unnumbered = editor.window("No number", framed({{30, 40}, {500, 400}}));
    // A window whose number cannot be read is reported as win 0, with "server: not listed".
    unnumbered.failNumberRead();
    auto awayOptions = framed({{0, 0}, {640, 480}});
    awayOptions.spaces = std::vector<SpaceId>{2};
    auto away = editor.window("Away", awayOptions); // the app lists only windows of shown Spaces
    auto paletteOptions = framed({{5.5, 5}, {200, 300}});
    paletteOptions.subrole = "AXFloatingWindow";
    paletteOptions.alpha = 0.5;
    paletteOptions.inBackground = true;
    editor.window("Palette", paletteOptions);
    desktop.launch("Idle");
    SettingKeys::debugWindowDump.write(*defaults, true);

    const auto items = snapshot();
    // Palette is absent here, although the report includes it with admitted=no. The last id is
    // Idle's windowless entry, whose pid is 502 in the report.
    ASSERT_THAT(ids(items), ::testing::ElementsAre(windowId(doc), windowId(everywhere),
                                                   windowId(away), "a502"));

    const std::string expected =
        "visible spaces: [1]\n"
        "\n"
        "APP pid=501 sim.editor \"Editor\" policy=0 hidden=false\n"
        "  win 0 role=AXWindow subrole=AXStandardWindow title=\"No number\" main=false "
        "min=false focused=false pos=(30.0,40.0) size=500.0x400.0\n"
        "    server: not listed\n"
        "  win 101 role=AXWindow subrole=AXStandardWindow title=\"Everywhere\" main=false "
        "min=false focused=- pos=- size=300.0x200.0\n"
        "    server: layer=0 onscreen=true alpha=1.0 bounds=(0.0, 0.0, 300.0, 200.0) spaces=[] "
        "onVisibleSpace=false registered=true admitted=yes\n"
        "  win 100 role=AXWindow subrole=AXStandardWindow title=\"Doc\" main=false min=false "
        "focused=false pos=(10.0,20.0) size=800.0x600.0\n"
        "    server: layer=0 onscreen=true alpha=1.0 bounds=(10.0, 20.0, 800.0, 600.0) "
        "spaces=[1] onVisibleSpace=true registered=true admitted=yes\n"
        "  win 104 role=AXWindow subrole=AXFloatingWindow title=\"Palette\" main=false "
        "min=false focused=false pos=(5.5,5.0) size=200.0x300.0\n"
        "    server: layer=0 onscreen=true alpha=0.5 bounds=(5.5, 5.0, 200.0, 300.0) spaces=[1] "
        "onVisibleSpace=true registered=false admitted=no\n"
        "  win 103 title=\"Away\" not in AXWindows\n"
        "\n"
        "APP pid=502 sim.idle \"Idle\" policy=0 hidden=false\n"
        "\n"
        "WINDOWLESS ROWS\n"
        "  pid=502 Idle\n";
    // When no report was written, readFile yields std::nullopt, and that fails this comparison as
    // well.
    EXPECT_EQ(readFile(dumpFile()), expected);
}

TEST_F(WindowDumpTest, EachDumpReplacesTheFileAndAFailedWriteChangesNothingElse) {
    auto app = desktop.launch("App");
    auto window = app.window("First title");
    start();
    SettingKeys::debugWindowDump.write(*defaults, true);
    snapshot();
    window.setTitle("Second title");
    snapshot();
    // value_or("") turns a missing report into empty text, so the substring check fails instead of
    // throwing.
    const auto text = readFile(dumpFile()).value_or("");
    EXPECT_THAT(text, ::testing::HasSubstr("Second title"));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("First title")));
    // Counts every entry in the log folder; after two writes, only the report may remain.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(logFolder()))
        ++files;
    EXPECT_EQ(files, 1u); // no temporary left behind

    // A log folder that cannot be created: the snapshot is the same, with or without a report.
    std::filesystem::create_directories(scratch);
    // A regular file named blocked stands where the log folder would have to be created, so
    // creating a folder beneath it cannot succeed.
    std::ofstream(scratch / "blocked") << "a file, not a folder";
    // The new tracker shares the same desktop and defaults, so its dump setting is still true and
    // the failed write happens during the next snapshot.
    tracker = WindowTracker::create(platform(), defaults, scratch / "blocked" / "Trevlin");
    tracker->start();
    desktop.settle();
    EXPECT_THAT(ids(snapshot()), ::testing::ElementsAre(windowId(window)));
}

TEST(WindowDumpFormatTest, NumbersHaveTheirShortestFormWithAtLeastOneDecimal) {
    // Integral values gain ".0" (1440.0, -3.0, 0.0), others keep their shortest form (0.1, 2.25),
    // the exponent form 1e+20 gets no added decimal, and NaN and negative infinity print as nan
    // and -inf.
    const std::pair<double, std::string> cases[] = {
        {1.0, "1.0"},
        {0.5, "0.5"},
        {1440.0, "1440.0"},
        {-3.0, "-3.0"},
        {0.1, "0.1"},
        {1e20, "1e+20"},
        {0.0, "0.0"},
        {2.25, "2.25"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(WindowDump::formatNumber(value), text) << value;
}

TEST(WindowDumpFormatTest, TextThatIsNotUTF8IsWrittenAsReplacementCharacters) {
    WindowDump::Report report;
    // Given as 7 then 3, the Spaces are printed sorted, as [3, 7].
    report.visibleSpaces = {7, 3};
    WindowDump::AppSection app;
    app.pid = 9;
    app.localizedName = "N\xC3";
    WindowDump::WindowLine line;
    line.number = 5;
    // The title is split into two literals so that the escape \xFF ends there instead of taking
    // the b as another hex digit.
    line.title = "a\xFF"
                 "b \xE2\x82\xAC \xED\xA0\x80";
    app.windows.push_back(line);
    app.strays.push_back({6, "\xC0\xAF"});
    report.apps.push_back(app);
    report.windowless.push_back({9, "\xF5"});

    const std::string text = WindowDump::format(report);
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_THAT(text, ::testing::StartsWith("visible spaces: [3, 7]\n"));
    // A missing bundle id prints as -, and the cut-off sequence after N becomes a single
    // replacement character.
    EXPECT_THAT(text, ::testing::HasSubstr("APP pid=9 - \"N" + fffd + "\" policy=0"));
    // As the expected text shows, the lone byte after a becomes one replacement character and the
    // valid three-byte sequence stays as it is. The final three-byte sequence becomes three
    // replacement characters, one per byte, and the unset main value prints as -.
    EXPECT_THAT(text, ::testing::HasSubstr("title=\"a" + fffd + "b \xE2\x82\xAC " + fffd + fffd +
                                           fffd + "\" main=-"));
    // Both bytes of the stray window's title become replacement characters, two in all.
    EXPECT_THAT(text, ::testing::HasSubstr("  win 6 title=\"" + fffd + fffd + "\" not in"));
    // The windowless row's single invalid byte becomes one replacement character.
    EXPECT_THAT(text, ::testing::HasSubstr("  pid=9 " + fffd + "\n"));
}

class ScopedEnvironment {
public:
    // Remembers the variable's value at construction, if it has one, so the destructor can put it
    // back or else remove the variable. Only the name pointer is kept, not a copy, so the name
    // must outlive the object.
    explicit ScopedEnvironment(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) saved_ = value;
    }
    ~ScopedEnvironment() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // nullptr removes the variable instead of setting it to an empty value.
    void set(const char* value) {
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(WindowDumpFolderTest, FollowsTheStateHomeOrFallsBackToTheHomeFolder) {
    ScopedEnvironment state("XDG_STATE_HOME");
    ScopedEnvironment home("HOME");
    // HOME is fixed so that the fallback paths below are predictable.
    home.set("/home/someone");

    state.set("/var/state");
    EXPECT_EQ(WindowDump::standardFolder(), std::filesystem::path("/var/state/Trevlin"));
    state.set("relative/state"); // not absolute: ignored
    EXPECT_EQ(WindowDump::standardFolder(),
              std::filesystem::path("/home/someone/.local/state/Trevlin"));
    state.set(nullptr);
    EXPECT_EQ(WindowDump::standardFolder(),
              std::filesystem::path("/home/someone/.local/state/Trevlin"));
    home.set(nullptr);
    // With neither a usable XDG_STATE_HOME nor a HOME, there is no folder, and std::nullopt comes
    // back.
    EXPECT_EQ(WindowDump::standardFolder(), std::nullopt);
}

} // namespace
} // namespace trevlin::testing
