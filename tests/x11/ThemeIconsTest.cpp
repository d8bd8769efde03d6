// Finding an app's named icon in the icon theme and reading it, with the names and files a
// careless or hostile .desktop file can point at.
#include "PngFile.h"
#include "platform/x11/ThemeIcons.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace trevlin::x11 {
namespace {

// Each test gets its own tree under the temp folder, and TearDown deletes all of it, so no icon
// carries over from one test to the next.
class ThemeIconsTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps two runs of the test binary at the same time from
    // sharing or deleting each other's files.
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("trevlin-icons-" + std::to_string(::getpid()));
    std::filesystem::path user = root / "user-icons", system = root / "system-icons",
                          pixmaps = root / "pixmaps";
    // The user folder is listed before the system one, and the cases expect the user's 48 px
    // "paint" to win over the system's copy of the same size.
    IconFolders folders{{user, system}, {pixmaps}};

    void TearDown() override { std::filesystem::remove_all(root); }
    // Builds the hicolor theme path for a square size; for example 48 and "paint" give
    // themes/hicolor/48x48/apps/paint.png.
    std::filesystem::path themed(const std::filesystem::path& themes, int size,
                                 const std::string& name) {
        const auto dir = std::to_string(size) + "x" + std::to_string(size);
        return themes / "hicolor" / dir / "apps" / (name + ".png");
    }
};

TEST_F(ThemeIconsTest, PicksTheSizeThatFitsBestAcrossFoldersAndFallsBackToPixmaps) {
    for (int size : {16, 48, 256})
        ASSERT_TRUE(testing::writePng(themed(system, size, "paint"), size, size, 0xFF102030u));
    ASSERT_TRUE(testing::writePng(themed(user, 48, "paint"), 48, 48, 0xFF405060u));
    ASSERT_TRUE(testing::writePng(pixmaps / "legacy.png", 32, 32, 0xFF000000u));
    ASSERT_TRUE(testing::writePng(pixmaps / "paint.png", 32, 32, 0xFF000000u));
    ASSERT_TRUE(testing::writePng(root / "abs.png", 8, 8, 0xFF000000u));
    // A "scalable" folder has no NxN size in its name, and its file is not a PNG; no case expects
    // it to be returned.
    std::filesystem::create_directories(system / "hicolor" / "scalable" / "apps");
    std::ofstream(system / "hicolor" / "scalable" / "apps" / "paint.png") << "not a size";

    struct Case {
        std::string name;
        int pixels;
        std::optional<std::filesystem::path> found;
    };
    // Asking for 128 px gets 48, the largest size not above the request; 300 gets 256; 8 fits
    // none, so the smallest (16) is chosen.
    const std::vector<Case> cases = {
        {"paint", 128, themed(user, 48, "paint")}, // the largest that fits; the user's copy
        {"paint", 48, themed(user, 48, "paint")},
        {"paint", 300, themed(system, 256, "paint")},
        {"paint", 8, themed(system, 16, "paint")}, // none fits: the smallest
        {"paint.png", 16, themed(system, 16, "paint")},
        {"legacy", 128, pixmaps / "legacy.png"},
        {(root / "abs.png").string(), 128, root / "abs.png"},
        {"missing", 128, std::nullopt},
        {"", 128, std::nullopt},
        {"../pixmaps/legacy", 128, std::nullopt}, // names never leave the folders
        {"hicolor/48x48/apps/paint", 128, std::nullopt},
        {"..", 128, std::nullopt},
        {(root / "missing.png").string(), 128, std::nullopt},
    };
    // The message names the icon and the size, so a failing row can be found in the table.
    for (const Case& c : cases)
        EXPECT_EQ(findThemeIcon(c.name, folders, c.pixels), c.found) << c.name << " @" << c.pixels;
}

TEST_F(ThemeIconsTest, ReadsPngPixelsAsArgbAndRefusesWhatIsNotASaneIcon) {
    // The colour is half transparent, and the test expects exactly the same value back, so alpha
    // must not be premultiplied into the colour channels.
    ASSERT_TRUE(testing::writePng(root / "good.png", 3, 2, 0x80FF8000u));
    auto icon = readPngIcon(root / "good.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 3);
    EXPECT_EQ(icon->height, 2);
    EXPECT_EQ(icon->argb, std::vector<std::uint32_t>(6, 0x80FF8000u));

    ASSERT_TRUE(testing::writePng(root / "wide.png", 2000, 1, 0xFF000000u));
    std::ifstream in(root / "good.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(root / "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(root / "text.png") << "hello";
    std::ofstream(root / "empty.png");
    // The inputs are too wide, truncated halfway, text, zero bytes and absent, and each must give
    // no icon.
    for (const char* bad : {"wide.png", "cut.png", "text.png", "empty.png", "absent.png"})
        EXPECT_FALSE(readPngIcon(root / bad)) << bad;
}

} // namespace
} // namespace trevlin::x11
