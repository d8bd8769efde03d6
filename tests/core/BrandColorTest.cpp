// The brand palette and hex colour parsing.
#include "trevlin/BrandColor.h"

#include <gtest/gtest.h>

namespace trevlin {
namespace {

// fromHex accepts an optional leading '#' and hex digits in either case. It stores hex as '#' plus
// upper case, and each channel as its byte over 255, so 0xCC becomes 0.8.
TEST(BrandColor, ParsesSixHexDigitsInEitherCase) {
    const auto color = BrandColor::fromHex("ccd3ff", "Light", false);
    ASSERT_TRUE(color);
    EXPECT_EQ(*color, BrandColor::light());
    EXPECT_EQ(color->hex, "#CCD3FF");
    EXPECT_DOUBLE_EQ(color->red, 0xCC / 255.0);
    EXPECT_DOUBLE_EQ(color->green, 0xD3 / 255.0);
    EXPECT_DOUBLE_EQ(color->blue, 1.0);
    EXPECT_EQ(BrandColor::fromHex("#191b2E", "Ink", false), BrandColor::ink());
    EXPECT_EQ(BrandColor::fromHex("000000", "Black", true)->red, 0.0);
}

// Each rejected text breaks one rule: not exactly six hex digits, a non-hex digit, more than one
// '#', surrounding space, or a '0x' prefix.
TEST(BrandColor, RejectsAnythingElse) {
    for (const char* text : {"ccd3f", "ccd3ff0", "#ccd3f", "ccd3fg", "", "#", "##ccd3ff", " ccd3ff",
                             "ccd3ff ", "0xccd3", "cc d3f"}) {
        EXPECT_FALSE(BrandColor::fromHex(text, "x", false)) << '"' << text << '"';
    }
}

TEST(BrandColor, Palette) {
    struct Case {
        const BrandColor& color;
        const char* name;
        const char* hex;
        bool fillOnly;
    };
    const Case cases[] = {
        {BrandColor::light(), "Light", "#CCD3FF", false},
        {BrandColor::deep(), "Deep", "#323C9C", false},
        {BrandColor::deepOnDark(), "Deep on dark", "#9AA9F5", false},
        {BrandColor::ink(), "Ink", "#191B2E", false},
        {BrandColor::periwinkle(), "Periwinkle", "#8E9FF2", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.color.name, c.name);
        EXPECT_EQ(c.color.hex, c.hex);
        EXPECT_EQ(c.color.isFillOnly, c.fillOnly) << c.name;
        // Parsing a palette entry's own hex, name and flag must rebuild an equal colour.
        EXPECT_EQ(BrandColor::fromHex(c.hex, c.name, c.fillOnly), c.color) << c.name;
    }
    // deepText(true) yields the deep-on-dark shade and false the plain deep one.
    EXPECT_EQ(BrandColor::deepText(true), BrandColor::deepOnDark());
    EXPECT_EQ(BrandColor::deepText(false), BrandColor::deep());
}

} // namespace
} // namespace trevlin
