// App icons by name, as a .desktop file's "Icon" key gives them: found in the hicolor icon theme
// (the theme every app installs its icon into) or the pixmaps folder, or at an absolute path,
// and read from PNG.
#pragma once

#include "platform/Workspace.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace trevlin::x11 {

struct IconFolders {
    /// Folders holding icon themes ("…/share/icons"), the most important first.
    std::vector<std::filesystem::path> themes;
    /// Folders holding bare images ("/usr/share/pixmaps").
    std::vector<std::filesystem::path> pixmaps;
};

/// $XDG_DATA_HOME/icons (default ~/.local/share/icons), ~/.icons, each $XDG_DATA_DIRS/icons
/// (default /usr/local/share:/usr/share); pixmaps in /usr/share/pixmaps.
IconFolders standardIconFolders();

/// The PNG file for icon `name` closest to `pixels` square: the largest hicolor size that fits,
/// else the smallest larger one; then pixmaps. An absolute path is taken as it is. Names that
/// could leave the folders ("../x", "a/b") find nothing.
std::optional<std::filesystem::path> findThemeIcon(std::string_view name,
                                                   const IconFolders& folders, int pixels);

/// A PNG file as an icon. Empty for anything unreadable, not PNG, over 4 MiB or wider or taller
/// than 1024 pixels.
std::optional<AppIcon> readPngIcon(const std::filesystem::path& file);

} // namespace trevlin::x11
