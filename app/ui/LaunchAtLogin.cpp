// The autostart entry: written to a temporary file beside it and renamed into place, so a
// session that starts while it is written never reads half an entry.
#include "ui/LaunchAtLogin.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace trevlin::ui {

namespace {

// An argument of the Exec key: quoted, with the characters the desktop entry format reserves
// inside quotes escaped by a backslash, and then the string value's own escaping of backslashes
// ("\\" for one). A literal percent sign is doubled, since %-codes are field codes.
std::string execArgument(const std::string& argument) {
    // Each character goes through two escaping passes. The first pass quotes the argument and
    // escapes the characters the format reserves. The second pass doubles every backslash,
    // including the ones the first pass added. For example, /a b$c becomes "/a b\$c" after the
    // first pass and "/a b\\$c" in the file, and 50% becomes "50%%".
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

// The entry is read line by line, so a newline in the path would end the Exec line and start a key
// of its own; any byte below 0x20 or DEL rules the path out.
bool hasControlCharacter(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// A missing or unreadable file gives an empty string, which isEnabled then reads as not ours.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// entry_ is built from folder_ after the move, which works only because folder_ is declared before
// entry_ in the class; swapping the two fields would join fileName to an empty path.
LaunchAtLogin::LaunchAtLogin(std::filesystem::path folder, std::string executable)
    : folder_(std::move(folder)), entry_(folder_ / fileName), executable_(std::move(executable)) {}

// A relative XDG_CONFIG_HOME is ignored as if unset, so HOME is tried next; a relative HOME gives
// nothing at all.
std::optional<std::filesystem::path> LaunchAtLogin::standardFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config && std::filesystem::path(config).is_absolute())
        return std::filesystem::path(config) / "autostart";
    if (const char* home = std::getenv("HOME"); home && std::filesystem::path(home).is_absolute())
        return std::filesystem::path(home) / ".config" / "autostart";
    return std::nullopt;
}

LaunchAtLogin LaunchAtLogin::forThisProgram() {
    std::error_code error;
    // On failure the executable stays empty, so isEnabled still works but setEnabled(true) stops
    // at entryText.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // A missing folder becomes an empty path, which is not absolute, so both isEnabled and
    // setEnabled treat it as unknown.
    return LaunchAtLogin(standardFolder().value_or(std::filesystem::path()),
                         error ? std::string() : self.string());
}

std::optional<std::string> LaunchAtLogin::entryText(const std::string& executable) {
    // The same checks run again when writing, so a bad path never reaches the file.
    if (executable.empty() || executable.front() != '/' || hasControlCharacter(executable))
        return std::nullopt;
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=Trevlin\n";
    text += "Comment=Keyboard-first window switcher\n";
    // The autostart flag after the program is what isEnabled looks for to recognise the entry as
    // ours.
    text += "Exec=" + execArgument(executable) + " " + autostartFlag + "\n";
    text += "Icon=trevlin\n";
    text += "Terminal=false\n";
    text += "NoDisplay=true\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return text;
}

bool LaunchAtLogin::isEnabled() const {
    std::error_code error;
    // Without a known folder the entry's path would be relative to wherever the program runs.
    if (!folder_.is_absolute() || !std::filesystem::is_regular_file(entry_, error)) return false;
    const std::string text = readFile(entry_);
    std::istringstream lines(text);
    bool ours = false;
    bool inMainGroup = false;
    for (std::string line; std::getline(lines, line);) {
        // This strips the carriage return of a file with CRLF line ends, so the exact-line
        // comparisons below still match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Any group header switches the state, so keys under other groups (such as actions)
            // are skipped until [Desktop Entry] comes again.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        // The whole line must match, so only these exact spellings switch the entry off. One such
        // line turns it off whatever the Exec line says.
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
        // rfind at position 0 is a starts-with test; the flag may appear anywhere on the Exec
        // line.
        if (line.rfind("Exec=", 0) == 0 && line.find(autostartFlag) != std::string::npos)
            ours = true;
    }
    return ours;
}

LoginItem::Failure LaunchAtLogin::setEnabled(bool enabled) {
    std::error_code error;
    if (!folder_.is_absolute())
        return std::string("Trevlin cannot find the autostart folder: neither XDG_CONFIG_HOME "
                           "nor HOME names an absolute folder.");
    if (!enabled) {
        // Removing a file that is not there sets no error, so turning off an absent entry
        // succeeds.
        std::filesystem::remove(entry_, error);
        if (error)
            return "Trevlin could not remove its autostart entry " + entry_.string() + ": " +
                   error.message() + ".";
        return std::nullopt;
    }
    const auto text = entryText(executable_);
    if (!text)
        return "Trevlin cannot start at login from " + executable_ +
               ": the program's location cannot be written into an autostart entry.";
    std::filesystem::create_directories(folder_, error);
    if (error)
        return "Trevlin could not create the autostart folder " + folder_.string() + ": " +
               error.message() + ".";
    // The temporary file sits in the same folder so the rename stays on one file system. The
    // process id keeps two running copies from writing the same temporary file.
    const std::filesystem::path temporary =
        folder_ / ("." + std::string(fileName) + "." + std::to_string(::getpid()) + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << *text;
        out.flush();
        // Checked after flush, so a failed write of the buffered text is caught here and not lost
        // when the stream closes.
        if (!out) {
            std::filesystem::remove(temporary, error);
            return "Trevlin could not write its autostart entry in " + folder_.string() + ".";
        }
    }
    // rename replaces an existing entry in one step; on failure the temporary file is removed and
    // the old entry is left untouched.
    std::filesystem::rename(temporary, entry_, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return "Trevlin could not write its autostart entry " + entry_.string() + ": " +
               error.message() + ".";
    }
    return std::nullopt;
}

} // namespace trevlin::ui
