// The pure readers behind the X11 backend: property text, window icons, desktop entries,
// /proc lines and the desktop's animation setting, fed the shapes a careless or hostile client can produce.
#include "platform/x11/DesktopEntries.h"
#include "platform/x11/ProcessInfo.h"
#include "platform/x11/PropertyText.h"
#include "platform/x11/GnomeAnimations.h"
#include "platform/x11/WindowIcon.h"
#include "platform/x11/XSettings.h"
#include "XSettingsData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace trevlin::x11 {
namespace {

// Feeds the X11 backend's readers hand-built inputs and checks what they return, with no X server
// involved. Title bytes go through fromUtf8 and fromLatin1, and pixel arrays shaped like
// _NET_WM_ICON go through chooseIcon. Desktop entry text and a temporary folder of .desktop files
// go through parseDesktopEntry and DesktopEntries, and /proc stat lines through
// startTicksFromStat. XSETTINGS byte blobs and gsettings output lines go through the two animation
// readers. Most checks are tables, so a new odd shape is one more row.
TEST(X11PropertyText, EveryInputBecomesBoundedValidUtf8) {
    // The UTF-8 form of U+FFFD. In the rows below, each rejected byte becomes one copy of it, so a
    // rejected three-byte sequence yields three.
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        // The expected output of fromUtf8 and of fromLatin1 for the same input bytes.
        std::string in, utf8, latin1;
    };
    const std::vector<Case> cases = {
        {"plain", "plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\x83\xC2\xA9"},
        {"\xE9t\xE9", fffd + "t" + fffd, "\xC3\xA9t\xC3\xA9"},
        {"\xC0\x80", fffd + fffd, "\xC3\x80\xC2\x80"},          // overlong NUL
        {"\xED\xA0\x80", fffd + fffd + fffd, "\xC3\xAD\xC2\xA0\xC2\x80"}, // surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd, "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        {std::string("ab\0cd", 5), "ab", "ab"},
        {"\xE2\x82", fffd + fffd, "\xC3\xA2\xC2\x82"}, // cut short
    };
    // The Latin-1 column turns every byte of 0x80 or above into two UTF-8 bytes, while valid UTF-8
    // passes the UTF-8 reader unchanged. Both readers stop at an embedded NUL, as the "ab" row
    // shows.
    for (const auto& c : cases) {
        EXPECT_EQ(fromUtf8(c.in), c.utf8) << c.in;
        EXPECT_EQ(fromLatin1(c.in), c.latin1) << c.in;
    }
    // A huge title is cut at a character boundary.
    std::string euros;
    // 5000 three-byte characters, 15000 bytes in all.
    for (int i = 0; i < 5000; ++i)
        euros += "\xE2\x82\xAC";
    const std::string cut = fromUtf8(euros);
    EXPECT_LE(cut.size(), maximumTitleBytes);
    // A size that is a multiple of 3 means only whole three-byte characters remain, so none was
    // split.
    EXPECT_EQ(cut.size() % 3, 0u);
    // Latin-1 doubles each such byte, so 100000 input bytes would become 200000 without the cap.
    EXPECT_LE(fromLatin1(std::string(100000, '\xE9')).size(), maximumTitleBytes);

    // The trailing NUL ends the last field rather than starting an empty one, so two strings come
    // back, not three.
    EXPECT_EQ(splitNulSeparated(std::string("inst\0Class\0", 11)),
              (std::vector<std::string>{"inst", "Class"}));
    // Input with no NUL at all is one field.
    EXPECT_EQ(splitNulSeparated("noterminator"), (std::vector<std::string>{"noterminator"}));
}

TEST(X11WindowIcon, PicksTheLargestFittingImageAndStopsAtLies) {
    // Builds one icon record in the property's layout: width, height, then width×height pixels,
    // each set to the width.
    auto image = [](std::uint32_t w, std::uint32_t h) {
        std::vector<std::uint32_t> v{w, h};
        // Widening w to std::size_t before multiplying computes the pixel count in size_t rather
        // than 32 bits.
        v.insert(v.end(), std::size_t{w} * h, w);
        return v;
    };
    auto join = [](std::vector<std::vector<std::uint32_t>> parts) {
        std::vector<std::uint32_t> out;
        for (auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const auto three = join({image(16, 16), image(256, 256), image(48, 48)});
    // With a limit of 128 the 256 image does not fit, so 48, the largest that fits, beats 16.
    EXPECT_EQ(chooseIcon(three, 128)->width, 48);
    // Every image fits under 300, so the largest, 256, is chosen.
    EXPECT_EQ(chooseIcon(three, 300)->width, 256);
    EXPECT_EQ(chooseIcon(three, 8)->width, 16) << "nothing fits: the smallest";

    // A lie in the middle keeps what came before it.
    auto lying = join({image(32, 32), {1000, 1000, 1, 2, 3}});
    // The second record claims 1000×1000 pixels but carries three. Reading stops there, and the
    // 32×32 image read before it is kept.
    EXPECT_EQ(chooseIcon(lying, 128)->width, 32);
    // None of these is usable: no data, a width without a height, a zero-sized image, sizes whose
    // product overflows 32 bits with one pixel given, and a 65536×65536 claim with no pixels.
    for (const std::vector<std::uint32_t>& nothing :
         {std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{5},
          std::vector<std::uint32_t>{0, 0}, std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 1},
          std::vector<std::uint32_t>{65536, 65536}})
        EXPECT_FALSE(chooseIcon(nothing, 128));
}

TEST(X11DesktopEntries, ParsesApplicationsAndMatchesClientsLikeADock) {
    // Locales are tried in order. There is no Name[de_CH], so Name[de] supplies the name, and the
    // Name in the later [Desktop Action new] group is not used.
    const std::vector<std::string> locales{"de_CH", "de"};
    auto entry = parseDesktopEntry("# comment\n[Desktop Entry]\nType=Application\nName=Files\n"
                                   "Name[de]=Dateien\nName[fr]=Fichiers\nIcon=folder\n"
                                   "Exec=env LANG=C /usr/bin/nautilus --new-window %U\n"
                                   "[Desktop Action new]\nName=Other\nExec=other\n",
                                   locales);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Dateien");
    EXPECT_EQ(entry->icon, "folder");
    // The env word and its LANG=C assignment in Exec are passed over, and only the base name of
    // the path is kept.
    EXPECT_EQ(entry->program, "nautilus");
    // Only Type=Application is accepted, so a Link entry gives no result.
    EXPECT_FALSE(parseDesktopEntry("[Desktop Entry]\nType=Link\nName=x\n", locales));
    // A hidden entry gives no result even though it is an application.
    EXPECT_FALSE(parseDesktopEntry("[Desktop Entry]\nType=Application\nHidden=true\n", locales));

    const auto folder = std::filesystem::temp_directory_path() /
                        ("trevlin-desktop-entries-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "kde");
    std::ofstream(folder / "org.gnome.gedit.desktop")
        << "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=gedit\n";
    std::ofstream(folder / "kde" / "dolphin.desktop")
        << "[Desktop Entry]\nType=Application\nName=Dolphin\nExec=dolphin\n";
    std::ofstream(folder / "paint.desktop")
        << "[Desktop Entry]\nType=Application\nName=Paint\nExec=/opt/paint/bin/paint-bin\n"
           "StartupWMClass=PaintMain\n";
    // The entries are read while the folder exists, and it is removed right after. The matches
    // below therefore work on what was loaded.
    const auto entries = DesktopEntries::load({folder}, {});
    std::filesystem::remove_all(folder);
    // The file in the kde subfolder counts too, making three.
    ASSERT_EQ(entries.entries().size(), 3u);

    struct Case {
        const char *instance, *wmClass;
        std::optional<std::string_view> exe;
        const char* id; // nullptr: no match
    };
    // A file in a subfolder gets an id with the folder joined by a dash, so kde/dolphin.desktop
    // becomes kde-dolphin. The .desktop suffix is dropped from each id.
    for (const Case& c : {Case{"x", "PaintMain", {}, "paint"},
                          Case{"gedit", "Gedit", {}, "org.gnome.gedit"},
                          Case{"dolphin", "dolphin", {}, "kde-dolphin"},
                          Case{"", "", "/opt/paint/bin/paint-bin", "paint"},
                          Case{"unknown", "Unknown", "/usr/bin/unknown", nullptr}}) {
        const DesktopEntry* e = entries.match(c.instance, c.wmClass, c.exe);
        if (c.id) {
            ASSERT_NE(e, nullptr) << c.id;
            EXPECT_EQ(e->id, c.id);
        } else {
            EXPECT_EQ(e, nullptr);
        }
    }
}

TEST(X11ProcessInfo, ReadsThisProcessAndSurvivesOddStatLines) {
    // Reads the test's own process, so every field is expected to be filled and owned by the
    // current user.
    const ProcessInfo self = ProcessInfo::read(::getpid());
    ASSERT_TRUE(self.executablePath);
    EXPECT_TRUE(self.startTicks);
    EXPECT_TRUE(self.launchDate);
    EXPECT_EQ(self.owner, ::getuid());
    // Pid 0 and a negative pid name no readable process, so the fields stay empty.
    EXPECT_FALSE(ProcessInfo::read(0).executablePath);
    EXPECT_FALSE(ProcessInfo::read(-5).startTicks);

    // The command name contains ") " twice, so the name ends at the last closing parenthesis, and
    // S is then field 3.
    std::string stat = "42 (a) b) c) S";
    // Fields 4 to 21 are filler, so the next value appended lands in field 22, the start time in
    // the proc(5) stat layout.
    for (int field = 4; field <= 21; ++field)
        stat += " " + std::to_string(field);
    // 987654 sits in field 22 and comes back as the start ticks; the fields after it are ignored.
    EXPECT_EQ(startTicksFromStat(stat + " 987654 1 2"), 987654u);
    // Without a closing parenthesis, the fields cannot be located.
    EXPECT_FALSE(startTicksFromStat("42 (no close paren S 1 2"));
    // The line ends long before field 22.
    EXPECT_FALSE(startTicksFromStat("42 (short) S 1 2"));
    // Field 22 is present but is not a whole number.
    EXPECT_FALSE(startTicksFromStat(stat + " 12x"));
}

TEST(X11MotionSetting, XSettingsAnimationsInEitherByteOrderAndNothingFromMalformedData) {
    using testing::xsettingsBytes;
    using Settings = std::vector<testing::XSetting>;
    const Settings both = {{"Gtk/ThemeName", std::string("Adwaita")},
                           {"Gtk/EnableAnimations", 1},
                           {"Net/EnableAnimations", 0}};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        std::optional<bool> animations;
    };
    // Truncates a copy of the blob to n bytes.
    auto cut = [](std::vector<std::uint8_t> v, std::size_t n) {
        v.resize(n);
        return v;
    };
    auto liar = xsettingsBytes({{"Net/EnableAnimations", 0}});
    liar[12 + 2] = 0xFF; // a name length far past the end
    auto unknownType = xsettingsBytes({{"X/Odd", 1}, {"Net/EnableAnimations", 0}});
    // Byte 12 follows the 12-byte header, so it is the first setting's type, and 7 is no known
    // type. The row expects no value even though a valid Net setting follows.
    unknownType[12] = 7;
    // When both names are present Net decides, since the first row expects false although Gtk's
    // value is 1. A Net name carrying a string, a cut or lying blob, an empty blob, and a first
    // byte that is neither byte order value all give no answer.
    const std::vector<Case> cases = {
        {"Net wins over Gtk", xsettingsBytes(both), false},
        {"big-endian", xsettingsBytes(both, true), false},
        {"Gtk alone", xsettingsBytes({{"Gtk/EnableAnimations", 0}}), false},
        {"on", xsettingsBytes({{"Net/EnableAnimations", 1}}), true},
        {"neither", xsettingsBytes({{"Gtk/ThemeName", std::string("x")}}), std::nullopt},
        {"a string of that name", xsettingsBytes({{"Net/EnableAnimations", std::string("0")}}),
         std::nullopt},
        {"cut inside the value", cut(xsettingsBytes({{"Net/EnableAnimations", 0}}), 38),
         std::nullopt},
        {"lying length", liar, std::nullopt},
        {"unknown type before it", unknownType, std::nullopt},
        {"empty", {}, std::nullopt},
        {"bad byte order mark", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xsettingsEnableAnimations(c.data), c.animations) << c.what;

    // Accepts a bare boolean or a "key: value" line, with a trailing newline or CRLF. gsettings
    // error text and an empty line give no answer.
    for (auto [line, value] : std::vector<std::pair<const char*, std::optional<bool>>>{
             {"true", true},
             {"false\n", false},
             {"enable-animations: false", false},
             {"enable-animations: true\r\n", true},
             {"No such schema “org.gnome.desktop.interface”", std::nullopt},
             {"", std::nullopt}})
        EXPECT_EQ(parseEnableAnimationsLine(line), value) << line;
}

} // namespace
} // namespace trevlin::x11
