// Text form and atomic writing of the window diagnostics report.
#include "tracking/WindowDump.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace trevlin::WindowDump {

namespace {

// Length of the valid UTF-8 sequence starting at `i`, or 0 when the bytes there do not form one
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t validSequenceLength(std::string_view s, std::size_t i) {
    // Callers pass an index below s.size(); later bytes are read only after the length check
    // below.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Only the second byte gets a narrowed range. E0 and F0 raise its floor to reject overlong
    // forms, ED lowers its ceiling to exclude surrogates, and F4 lowers it to stop at U+10FFFF.
    // Every later byte takes the full 80–BF range, so E0 80 80 fails because 80 is below A0.
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, so its lead byte is replaced.
    if (i + length > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

void appendUTF8(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = validSequenceLength(text, i);
        // Only one byte is replaced before decoding resumes at the next byte. Example: E2 28 A1
        // gives a replacement (the second byte 28 is out of range), then the parenthesis, then a
        // replacement for the lone A1.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
}

void appendBool(std::string& out, bool value) {
    out += value ? "true" : "false";
}

// An absent value is written as "-"; a present one goes through the given appender.
template <class T, class F>
void appendOptional(std::string& out, const std::optional<T>& value, F append) {
    if (value) {
        append(out, *value);
    } else {
        out += '-';
    }
}

void appendSpaces(std::string& out, const std::vector<SpaceId>& spaces) {
    out += '[';
    for (std::size_t i = 0; i < spaces.size(); ++i) {
        if (i > 0) out += ", ";
        out += std::to_string(spaces[i]);
    }
    out += ']';
}

void appendRect(std::string& out, const Rect& r) {
    out += '(';
    out += formatNumber(r.origin.x);
    out += ", ";
    out += formatNumber(r.origin.y);
    out += ", ";
    out += formatNumber(r.size.width);
    out += ", ";
    out += formatNumber(r.size.height);
    out += ')';
}

void appendWindow(std::string& out, const WindowLine& w) {
    auto text = [](std::string& o, const std::string& s) { appendUTF8(o, s); };
    out += "  win ";
    out += std::to_string(w.number);
    out += " role=";
    appendOptional(out, w.role, text);
    out += " subrole=";
    appendOptional(out, w.subrole, text);
    out += " title=\"";
    appendUTF8(out, w.title);
    out += "\" main=";
    appendOptional(out, w.isMain, appendBool);
    out += " min=";
    appendOptional(out, w.isMinimized, appendBool);
    out += " focused=";
    appendOptional(out, w.isFocused, appendBool);
    out += " pos=";
    appendOptional(out, w.position, [](std::string& o, const Point& p) {
        o += '(' + formatNumber(p.x) + ',' + formatNumber(p.y) + ')';
    });
    out += " size=";
    appendOptional(out, w.size, [](std::string& o, const Size& s) {
        o += formatNumber(s.width) + 'x' + formatNumber(s.height);
    });
    out += '\n';

    // A window the server does not list gets just this line, with no server fields.
    if (!w.server) {
        out += "    server: not listed\n";
        return;
    }
    const ServerLine& s = *w.server;
    out += "    server: layer=";
    out += std::to_string(s.layer);
    out += " onscreen=";
    appendBool(out, s.isOnscreen);
    out += " alpha=";
    out += formatNumber(s.alpha);
    out += " bounds=";
    appendRect(out, s.bounds);
    out += " spaces=";
    appendSpaces(out, s.spaces);
    out += " onVisibleSpace=";
    appendBool(out, s.isOnVisibleSpace);
    out += " registered=";
    appendBool(out, s.isRegistered);
    out += " admitted=";
    out += s.isAdmitted ? "yes" : "no";
    out += '\n';
}

} // namespace

std::string formatNumber(double value) {
    char buffer[64];
    // The buffer is not terminated, so the text is taken as the range up to result.ptr. Sixty-four
    // bytes easily hold the shortest form of any double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // Shortest round-trip form, but never a bare integer: one is written 1.0. Exponent forms,
    // infinities and NaN are left as they are.
    if (text.find_first_of(".einfa") == std::string::npos) text += ".0";
    return text;
}

std::string format(const Report& report) {
    std::string out;
    // The report is const, so the spaces are sorted in a copy.
    std::vector<SpaceId> visible = report.visibleSpaces;
    std::sort(visible.begin(), visible.end());
    out += "visible spaces: ";
    appendSpaces(out, visible);
    out += '\n';

    // Pointers are sorted instead of the sections, so no section is copied. stable_sort keeps apps
    // with equal pids in input order.
    std::vector<const AppSection*> apps;
    apps.reserve(report.apps.size());
    for (const AppSection& app : report.apps)
        apps.push_back(&app);
    std::stable_sort(apps.begin(), apps.end(),
                     [](const AppSection* a, const AppSection* b) { return a->pid < b->pid; });

    for (const AppSection* app : apps) {
        out += "\nAPP pid=";
        out += std::to_string(app->pid);
        out += ' ';
        if (app->bundleIdentifier) {
            appendUTF8(out, *app->bundleIdentifier);
        } else {
            out += '-';
        }
        out += " \"";
        appendUTF8(out, app->localizedName.value_or(""));
        out += "\" policy=";
        out += std::to_string(app->activationPolicy);
        out += " hidden=";
        appendBool(out, app->isHidden);
        out += '\n';
        for (const WindowLine& window : app->windows)
            appendWindow(out, window);
        for (const StrayWindow& stray : app->strays) {
            out += "  win ";
            out += std::to_string(stray.number);
            out += " title=\"";
            appendUTF8(out, stray.title);
            out += "\" not in AXWindows\n";
        }
    }

    // The heading is written even when there are no windowless rows.
    out += "\nWINDOWLESS ROWS\n";
    for (const WindowlessRow& row : report.windowless) {
        out += "  pid=";
        out += std::to_string(row.pid);
        out += ' ';
        appendUTF8(out, row.appName);
        out += '\n';
    }
    return out;
}

std::optional<std::filesystem::path> standardFolder() {
    // An empty or relative XDG_STATE_HOME is ignored, and the function falls back to HOME.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
        std::filesystem::path folder(state);
        if (folder.is_absolute()) return folder / "Trevlin";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "state" / "Trevlin";
    }
    return std::nullopt;
}

bool write(const std::filesystem::path& folder, const std::string& text) {
    std::error_code error;
    // The error_code overload does not throw; a folder that exists already is no error.
    std::filesystem::create_directories(folder, error);
    // A failure here shows up when the temporary file cannot be created.

    const std::filesystem::path target = folder / fileName;
    // The temporary file sits in the target folder, so the rename stays on one file system and
    // replaces the target in one step. mkstemp fills the trailing XXXXXX in place, which needs the
    // writable buffer from data().
    std::string temporary = (folder / ".windows.txt.XXXXXX").string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;

    bool ok = true;
    std::size_t written = 0;
    // write may store fewer bytes than asked for, so the loop continues from the new offset. EINTR
    // retries the same range without advancing.
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            written += static_cast<std::size_t>(n);
        }
    }
    // mkstemp makes the file private to its owner; the report is an ordinary log file.
    if (ok) ok = ::fchmod(fd, 0644) == 0;
    // The data is flushed before the rename, so the name never refers to a file whose contents
    // have not reached the disk.
    if (ok) ok = ::fsync(fd) == 0;
    // The descriptor is closed even after a failure; a failed close also counts as a failure.
    if (::close(fd) != 0) ok = false;
    if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
    // On any failure the temporary file is removed, and the existing windows.txt is left as it
    // was.
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

} // namespace trevlin::WindowDump
