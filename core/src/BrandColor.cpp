// Brand palette and hex colour parsing.
#include "trevlin/BrandColor.h"

#include <utility>

namespace trevlin {

namespace {

// Maps one hex digit of either case to 0–15 and anything else to -1, so a single bad character
// makes fromHex reject the whole string.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The palette is fixed at build time, so a bad entry is a programming error caught by the tests;
// the fallback keeps the accessor total.
BrandColor paletteEntry(std::string_view hex, const char* name, bool isFillOnly) {
    return BrandColor::fromHex(hex, name, isFillOnly).value_or(BrandColor{name, "#000000"});
}

} // namespace

// Accepts exactly six hex digits after at most one leading '#' and returns nullopt otherwise, so
// the shorthand "#abc" is rejected. For example, "ccd3ff" yields the normalized text "#CCD3FF" and
// components 204/255, 211/255 and 255/255.
std::optional<BrandColor> BrandColor::fromHex(std::string_view hex, std::string name,
                                              bool isFillOnly) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6) return std::nullopt;
    int bytes[3] = {};
    std::string normalized = "#";
    for (std::size_t i = 0; i < 6; i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // Digits i and i+1 form byte i/2, so i = 0, 2, 4 fill bytes 0, 1, 2.
        bytes[i / 2] = high * 16 + low;
    }
    static constexpr char digits[] = "0123456789ABCDEF";
    // The bytes are written back out in uppercase, so "#ccd3ff" and "#CCD3FF" give the same stored
    // text.
    for (const int byte : bytes) {
        normalized += digits[byte / 16];
        normalized += digits[byte % 16];
    }
    return BrandColor{std::move(name),  std::move(normalized), bytes[0] / 255.0,
                      bytes[1] / 255.0, bytes[2] / 255.0,      isFillOnly};
}

const BrandColor& BrandColor::light() {
    // Each palette entry is a function-local static, built once on first call, so the returned
    // reference stays valid for the rest of the program.
    static const BrandColor color = paletteEntry("#CCD3FF", "Light", false);
    return color;
}

const BrandColor& BrandColor::deep() {
    static const BrandColor color = paletteEntry("#323C9C", "Deep", false);
    return color;
}

const BrandColor& BrandColor::deepOnDark() {
    static const BrandColor color = paletteEntry("#9AA9F5", "Deep on dark", false);
    return color;
}

const BrandColor& BrandColor::ink() {
    static const BrandColor color = paletteEntry("#191B2E", "Ink", false);
    return color;
}

const BrandColor& BrandColor::periwinkle() {
    // This is the only palette entry built with isFillOnly set.
    static const BrandColor color = paletteEntry("#8E9FF2", "Periwinkle", true);
    return color;
}

// A dark appearance gets the lighter "Deep on dark" value instead of the darker "Deep".
const BrandColor& BrandColor::deepText(bool dark) {
    return dark ? deepOnDark() : deep();
}

} // namespace trevlin
