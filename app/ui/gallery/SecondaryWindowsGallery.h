// SecondaryWindowsGallery: pictures of the preferences window (each tab), the issue-report form
// (empty, typed in Latin and CJK text with a bad address, sending, failed, sent), the About box
// and the alerts, each in a light and a dark theme and at each text size, written as PNG files
// for the screenshot tool and for looking at them. Needs a QApplication; the windows are drawn
// off screen and the application's style, palette and font are restored afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace trevlin::ui::SecondaryWindowsGallery {

/// Renders every picture into `folder` (created when missing) as
/// "<window>-<state>-<light|dark>-<small|medium|large>.png" and returns the files written.
/// A window title bar is drawn above each picture, since off-screen windows have none.
std::vector<std::filesystem::path> render(const std::filesystem::path& folder);

/// The same for a subset: only pictures whose name starts with `prefix`.
std::vector<std::filesystem::path> render(const std::filesystem::path& folder,
                                          const std::string& prefix);

} // namespace trevlin::ui::SecondaryWindowsGallery
