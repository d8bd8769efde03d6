// Window icons from `_NET_WM_ICON`: a run of images, each its width, its height and then
// width × height ARGB pixels, all as 32-bit cardinals.
#pragma once

#include "platform/Workspace.h"

#include <cstdint>
#include <optional>
#include <span>

namespace trevlin::x11 {

/// The largest image whose sides both fit in `fitting` pixels, or the smallest image when none
/// fits. Parsing stops at the first image whose stated size is zero, absurd (a side above 4096),
/// or runs past the data, so a client that lies about sizes yields at most the images before the
/// lie. Empty when no image is usable.
std::optional<AppIcon> chooseIcon(std::span<const std::uint32_t> property, int fitting);

} // namespace trevlin::x11
