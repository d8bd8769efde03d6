// Picking one image out of `_NET_WM_ICON`.
#include "platform/x11/WindowIcon.h"

#include <cstddef>

namespace trevlin::x11 {

namespace {
// Cap on each stated side, which bounds one image at 2^24 pixels.
constexpr std::uint32_t largestSide = 4096;
}

std::optional<AppIcon> chooseIcon(std::span<const std::uint32_t> property, int fitting) {
    struct Image {
        std::uint32_t width, height;
        std::size_t offset;
    };
    std::optional<Image> bestFitting, smallest;
    std::size_t at = 0;
    // Each image needs two header cardinals; `at` only moves past images that were fully present,
    // so `size() - at` never underflows.
    while (property.size() - at >= 2) {
        const std::uint32_t w = property[at], h = property[at + 1];
        if (w == 0 || h == 0 || w > largestSide || h > largestSide) break;
        const std::size_t pixels = std::size_t{w} * h; // at most 2^24: no overflow
        // The cardinals left after the header must cover width × height pixels.
        if (property.size() - at - 2 < pixels) break;
        const Image image{w, h, at + 2};
        const bool fits = w <= static_cast<std::uint32_t>(fitting) &&
                          h <= static_cast<std::uint32_t>(fitting);
        // A strict `<` keeps the first of equally large images. Example: fitting 32 with images
        // 16, 32 and 48 gives 32.
        if (fits && (!bestFitting || std::size_t{bestFitting->width} * bestFitting->height < pixels))
            bestFitting = image;
        if (!smallest || pixels < std::size_t{smallest->width} * smallest->height)
            smallest = image;
        at += 2 + pixels;
    }
    // The smallest image is the fallback only when none fits.
    const std::optional<Image>& chosen = bestFitting ? bestFitting : smallest;
    if (!chosen) return std::nullopt;
    AppIcon icon;
    icon.width = static_cast<int>(chosen->width);
    icon.height = static_cast<int>(chosen->height);
    const auto first = property.begin() + static_cast<std::ptrdiff_t>(chosen->offset);
    icon.argb.assign(first, first + static_cast<std::ptrdiff_t>(std::size_t{chosen->width} *
                                                               chosen->height));
    return icon;
}

} // namespace trevlin::x11
