// App icon cache and the generic application icon.
#include "panel/AppIcons.h"

#include <memory>
#include <vector>

namespace trevlin {

AppIconImage AppIcons::genericIcon() {
    // A neutral grey rounded-off square, drawn once: the stand-in for an app without an icon.
    static const AppIconImage generic = [] {
        constexpr int side = 32;
        AppIcon icon{side, side, std::vector<std::uint32_t>(side * side, 0x00000000u)};
        for (int y = 2; y < side - 2; ++y)
            for (int x = 2; x < side - 2; ++x) {
                const bool corner = (x < 4 || x >= side - 4) && (y < 4 || y >= side - 4);
                if (!corner) icon.argb[static_cast<std::size_t>(y * side + x)] = 0xFF8E8E93u;
            }
        return std::make_shared<const AppIcon>(std::move(icon));
    }();
    return generic;
}

namespace {
// An image whose pixel count matches its size; anything else is treated as no icon.
bool isDrawable(const AppIcon& icon) {
    return icon.width > 0 && icon.height > 0 &&
           icon.argb.size() ==
               static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
}
} // namespace

AppIconImage AppIcons::icon(Pid pid) {
    if (auto found = cache_.find(pid); found != cache_.end()) return found->second;
    AppIconImage image;
    if (auto icon = workspace_.icon(pid); icon && isDrawable(*icon))
        image = std::make_shared<const AppIcon>(std::move(*icon));
    else
        image = genericIcon();
    cache_.emplace(pid, image);
    return image;
}

} // namespace trevlin
