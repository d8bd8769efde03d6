// The applications' .desktop files (XDG desktop entries): where an X client's app gets its
// display name, its icon name and the identifier Fast Search remembers it by.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevlin::x11 {

struct DesktopEntry {
    /// The desktop file id: the path below an "applications" folder with "/" as "-", without
    /// ".desktop" ("org.gnome.gedit", "kde-dolphin"). Stable across restarts of the app.
    std::string id;
    std::filesystem::path path;
    /// "Name" in the user's language where the file has it.
    std::string name;
    /// "Icon": a theme icon name or an absolute path; "" when none.
    std::string icon;
    std::string startupWMClass;
    /// File name of the program that "TryExec" or "Exec" starts ("gedit"); "" when none.
    std::string program;

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

/// One desktop file's text read into an entry; empty unless it is an application entry that is
/// not hidden. `locales` lists the "Name[...]" keys to prefer, best first ("de_CH", "de").
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text,
                                              const std::vector<std::string>& locales);

/// The locale keys of the user's language from LC_ALL, LC_MESSAGES or LANG ("de_CH.UTF-8" gives
/// "de_CH", "de").
std::vector<std::string> userLocales();

/// $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS/applications (defaults
/// ~/.local/share and /usr/local/share:/usr/share), the most important first.
std::vector<std::filesystem::path> standardApplicationFolders();

class DesktopEntries {
public:
    DesktopEntries() = default;

    /// Reads every *.desktop file below the folders (subfolders too); a file id found in an
    /// earlier folder hides the same id in later ones. Unreadable folders and files, files over
    /// 256 KiB and anything past the first 20000 files are passed over.
    static DesktopEntries load(const std::vector<std::filesystem::path>& folders,
                               const std::vector<std::string>& locales);

    /// The entry of an X client: by "StartupWMClass" equal to its WM_CLASS class or instance,
    /// else by a desktop file id (or its last dot-separated part) equal to the class or instance
    /// ignoring case, else by the program file name equal to the client's executable's. Empty
    /// when nothing matches.
    const DesktopEntry* match(std::string_view instance, std::string_view wmClass,
                              std::optional<std::string_view> executable) const;

    const std::vector<DesktopEntry>& entries() const { return entries_; }

private:
    std::vector<DesktopEntry> entries_;
};

} // namespace trevlin::x11
