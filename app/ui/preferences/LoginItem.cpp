// The autostart entry is written like the preferences: a temporary file in the same folder,
// then renamed over the entry, so a crash never leaves half an entry for the session to run.
#include "ui/preferences/LoginItem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace trevlin::ui {

namespace fs = std::filesystem;

AutostartEntry::AutostartEntry(fs::path folder, fs::path program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

// An XDG_CONFIG_HOME that is unset, empty or relative is ignored, and `$HOME/.config/autostart` is
// used instead; with neither variable usable, there is no folder.
std::optional<fs::path> AutostartEntry::standardFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return fs::path(config) / "autostart";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return fs::path(home) / ".config" / "autostart";
    return std::nullopt;
}

// Escapes for the Exec key, then again for the desktop entry's string rules. `"`, `` ` `` and `$`
// get two backslashes before them, and a backslash becomes four. `%` is doubled so it isn't read
// as a field code. For example, /opt/my$app is written as "/opt/my\\$app".
std::string AutostartEntry::quotedExec(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            // Backslashes are themselves escaped once more by the desktop entry's string rules.
            quoted += "\\\\";
            if (c == '\\')
                quoted += "\\\\";
            else
                quoted += c;
            continue;
        }
        if (c == '%') {
            quoted += "%%";
            continue;
        }
        if (c == '\n' || c == '\r') continue; // cannot be part of one line
        quoted += c;
    }
    return quoted + "\"";
}

// The Exec line is the quoted program followed by `launchArgument`, so a program started this way
// can tell that it was started at login.
std::string AutostartEntry::contents() const {
    std::ostringstream out;
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=Trevlin\n"
        << "Comment=Keyboard window switcher\n"
        << "Exec=" << quotedExec(program_.string()) << ' ' << launchArgument << '\n'
        << "Icon=trevlin\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    return out.str();
}

// A missing or unreadable file counts as disabled. An existing entry counts as enabled unless its
// [Desktop Entry] group holds exactly `Hidden=true` or `X-GNOME-Autostart-enabled=false`; keys in
// any other group are ignored.
bool AutostartEntry::isEnabled() const {
    std::ifstream in(file());
    if (!in) return false;
    bool inMainGroup = false;
    for (std::string line; std::getline(in, line);) {
        // Files with CRLF line endings would otherwise never match the exact comparisons below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
    }
    return true;
}

LoginItem::Failure AutostartEntry::setEnabled(bool enabled) {
    std::error_code error;
    if (!enabled) {
        // Removing an entry that doesn't exist sets no error, so turning off an already absent
        // entry succeeds.
        fs::remove(file(), error);
        if (error)
            return "Trevlin couldn't remove " + file().string() + ": " + error.message() + ".";
        return std::nullopt;
    }
    // A relative or empty path would break once the session starts the program from another
    // directory, so it is refused before anything is written.
    if (program_.empty() || !program_.is_absolute())
        return std::string("Trevlin couldn't find its own program file to start at login.");
    // An existing folder is not an error here.
    fs::create_directories(folder_, error);
    if (error) return "Trevlin couldn't create " + folder_.string() + ": " + error.message() + ".";
    const fs::path temporary = folder_ / ".trevlin.desktop.tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << contents();
        out.flush();
        if (!out) {
            // `errno` is saved before `fs::remove` can overwrite it; if the stream failed without
            // setting it, EIO gives the message.
            const int savedErrno = errno;
            fs::remove(temporary, error);
            return "Trevlin couldn't write " + file().string() + ": " +
                   std::string(std::strerror(savedErrno ? savedErrno : EIO)) + ".";
        }
    }
    // Renaming replaces any existing entry in one step.
    fs::rename(temporary, file(), error);
    if (error) {
        // The message is copied because the following `remove` reuses `error`.
        const std::string why = error.message();
        fs::remove(temporary, error);
        return "Trevlin couldn't write " + file().string() + ": " + why + ".";
    }
    return std::nullopt;
}

} // namespace trevlin::ui
