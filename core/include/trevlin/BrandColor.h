// Trevlin's fixed brand palette, shared by the panel and the artwork, and the parser that turns a
// "#RRGGBB" text into a colour.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trevlin {

struct BrandColor {
    std::string name;
    std::string hex; // "#" and six upper-case hex digits
    double red = 0;  // 0 … 1
    double green = 0;
    double blue = 0;
    bool isFillOnly = false; // meant for fills, not for text

    bool operator==(const BrandColor&) const = default;

    // Six hexadecimal digits, either case, with or without one leading "#"; nothing for any
    // other text. Each component is its byte divided by 255.
    static std::optional<BrandColor> fromHex(std::string_view hex, std::string name,
                                             bool isFillOnly);

    // The palette.
    static const BrandColor& light();
    static const BrandColor& deep();
    static const BrandColor& deepOnDark();
    static const BrandColor& ink();
    static const BrandColor& periwinkle();

    // Text in the brand's deep colour that stays readable in dark appearance.
    static const BrandColor& deepText(bool dark);
};

} // namespace trevlin
