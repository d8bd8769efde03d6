// The window diagnostics report: a plain-text picture of what the tracker, the Accessibility
// interface and the window server know about every tracked app and window, and whether each
// window would be admitted. Written to "windows.txt" in the log folder when "debugWindowDump" is
// on. This header holds the report's data, its text form and the file writing; the tracker
// gathers the data.
#pragma once

#include "platform/Geometry.h"
#include "platform/Identifiers.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trevlin::WindowDump {

inline constexpr const char* fileName = "windows.txt";

/// What the window server says about a window that it lists.
struct ServerLine {
    std::int64_t layer = 0;
    bool isOnscreen = false;
    double alpha = 1.0;
    Rect bounds;
    std::vector<SpaceId> spaces;
    bool isOnVisibleSpace = false; // shares a Space with the visible set; false for no Spaces
    bool isRegistered = false;     // the tracker holds the window
    bool isAdmitted = false;       // the window would be in the snapshot
};

/// One element of an app's "AXWindows", with the reads made for the report. Absent reads are
/// written as "-".
struct WindowLine {
    WindowNumber number = 0; // 0 when the element's number cannot be obtained
    std::optional<std::string> role;
    std::optional<std::string> subrole;
    std::string title; // "" when unreadable
    std::optional<bool> isMain;
    std::optional<bool> isMinimized;
    std::optional<bool> isFocused;
    std::optional<Point> position;
    std::optional<Size> size;
    std::optional<ServerLine> server; // absent: "server: not listed"
};

/// A window the tracker holds that the app no longer reports in "AXWindows".
struct StrayWindow {
    WindowNumber number = 0;
    std::string title;
};

struct AppSection {
    Pid pid = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    std::int32_t activationPolicy = 0;
    bool isHidden = false;
    std::vector<WindowLine> windows;
    std::vector<StrayWindow> strays;
};

struct WindowlessRow {
    Pid pid = 0;
    std::string appName;
};

struct Report {
    std::vector<SpaceId> visibleSpaces; // written sorted ascending
    std::vector<AppSection> apps;       // written sorted by pid ascending
    std::vector<WindowlessRow> windowless;
};

/// The report's text. Bytes of titles and names that are not valid UTF-8 are written as U+FFFD so
/// that the file stays UTF-8.
std::string format(const Report& report);

/// A floating-point value in its shortest decimal form with at least one decimal ("1.0", "0.25").
std::string formatNumber(double value);

/// The log folder: $XDG_STATE_HOME/Trevlin when that is an absolute path, else
/// $HOME/.local/state/Trevlin; nothing without either.
std::optional<std::filesystem::path> standardFolder();

/// Creates `folder` with any missing parents and replaces `folder`/windows.txt with `text`
/// atomically (a temporary file beside it, then a rename). False when any step failed; the
/// former file is then untouched.
bool write(const std::filesystem::path& folder, const std::string& text);

} // namespace trevlin::WindowDump
