// The About box: icon, name and version.
#include "ui/about/AboutBox.h"

#include "SecondaryWindowsTestSupport.h"
#include "ui/gallery/SecondaryWindowsGallery.h"

#include <QImage>
#include <QLabel>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace trevlin::ui {
namespace {

// Builds the box for version 1.4.2, build 42. The icon is checked in device-independent size, so a
// high-density screen still reads 96 by 96. versionText is then called directly: an empty build
// drops the part in brackets, and an empty version reads "unknown".
TEST(AboutBoxTest, ShowsIconNameAndVersion) {
    // Every test here calls this before it makes any widget.
    testing::application();
    AboutBox box(QStringLiteral("1.4.2"), QStringLiteral("42"));
    EXPECT_EQ(box.windowTitle(), "About Trevlin");
    EXPECT_EQ(box.nameLabel()->text(), "Trevlin");
    EXPECT_EQ(box.versionLabel()->text(), "Version 1.4.2 (42)");
    ASSERT_FALSE(box.iconLabel()->pixmap().isNull());
    EXPECT_EQ(box.iconLabel()->pixmap().deviceIndependentSize().toSize(), QSize(96, 96));
    EXPECT_EQ(AboutBox::versionText("1.4.2", ""), "Version 1.4.2");
    EXPECT_EQ(AboutBox::versionText("", ""), "Version unknown");
}

// The folder is named after the process id, so two test programs running at once write to
// different places. It is emptied before rendering, so files left by an earlier run cannot satisfy
// the checks.
TEST(AboutBoxTest, GalleryWritesEveryLookOfAWindow) {
    testing::application();
    const auto folder =
        std::filesystem::temp_directory_path() / ("trevlin-gallery-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const auto files = SecondaryWindowsGallery::render(folder, "about");
    // Six pictures: the light and dark looks, each at three text sizes. Each must load as an image
    // and be wider than 200 pixels.
    ASSERT_EQ(files.size(), 6u) << "light and dark, three text sizes";
    for (const auto& file : files) {
        const QImage image(QString::fromStdString(file.string()));
        EXPECT_FALSE(image.isNull()) << file;
        EXPECT_GT(image.width(), 200) << file;
    }
    // One known name is checked, so a gallery that only wrote the first look would fail here.
    EXPECT_TRUE(std::filesystem::exists(folder / "about-dark-large.png"));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace trevlin::ui

namespace trevlin::ui {
namespace {

// Every picture of these windows, for looking at them: set TREVLIN_GALLERY_DIR to a folder.
TEST(AboutBoxTest, GalleryOfEveryWindowWhenAsked) {
    // An empty value counts as unset, the same as a missing one.
    const char* folder = std::getenv("TREVLIN_GALLERY_DIR");
    if (!folder || !*folder) GTEST_SKIP() << "set TREVLIN_GALLERY_DIR to render every window";
    testing::application();
    const auto files = SecondaryWindowsGallery::render(folder);
    // Only a lower bound is checked, not an exact count.
    EXPECT_GT(files.size(), 60u);
}

} // namespace
} // namespace trevlin::ui
