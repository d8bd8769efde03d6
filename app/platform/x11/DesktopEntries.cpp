// Reading and matching desktop entries.
#include "platform/x11/DesktopEntries.h"

#include "platform/x11/PropertyText.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace trevlin::x11 {

namespace {

constexpr std::uintmax_t largestFile = 256 * 1024;
constexpr std::size_t mostFiles = 20000;

// Strips spaces and tabs at both ends, and a carriage return at the end, so lines of files saved
// with CRLF endings read like plain ones.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Bytes are cast to unsigned char because std::tolower needs a value representable as unsigned
// char. The comparison is byte by byte, so only single-byte letters fold.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The text after the last slash, or all of it when there is none: "/usr/bin/gedit" gives "gedit".
std::string fileName(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The program an Exec line starts: its first word that is neither "env" nor an assignment.
std::string programOf(std::string_view exec) {
    // Words split on whitespace. For `env LANG=C "/usr/bin/foo" %U`, env and LANG=C are passed
    // over, the quotes are stripped and "foo" is returned. A line of only assignments gives "".
    std::istringstream words{std::string(exec)};
    std::string word;
    while (words >> word) {
        if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
            word = word.substr(1, word.size() - 2);
        if (word == "env" || word.find('=') != std::string::npos) continue;
        return fileName(word);
    }
    return {};
}

} // namespace

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text,
                                              const std::vector<std::string>& locales) {
    DesktopEntry entry;
    bool inMain = false, isApplication = false, hidden = false;
    std::string tryExec, exec;
    // nameRank holds the locale index of the name kept: locales.size() + 1 means none yet,
    // locales.size() a plain Name, and i the locale at index i. With locales {"de_CH", "de"},
    // Name[de] gives rank 1, a later Name[de_CH] gives rank 0, and a plain Name after either is
    // ignored.
    std::size_t nameRank = locales.size() + 1; // lower is better; plain "Name" is the last resort
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // A last line without a newline is still read; the remaining text becomes empty, so the
        // loop ends.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any section header switches the state, so only keys under [Desktop Entry] count and
            // keys of every other section are skipped.
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain) continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        // Values go through fromUtf8, so each is valid UTF-8 of at most maximumTitleBytes. A key
        // given twice keeps its last value, except for the name rules below.
        const std::string value = fromUtf8(trim(line.substr(eq + 1)));
        if (key == "Type") {
            isApplication = value == "Application";
        } else if (key == "Hidden") {
            hidden = value == "true";
        } else if (key == "Icon") {
            entry.icon = value;
        } else if (key == "StartupWMClass") {
            entry.startupWMClass = value;
        } else if (key == "TryExec") {
            tryExec = value;
        } else if (key == "Exec") {
            exec = value;
        } else if (key == "Name" && nameRank > locales.size()) {
            entry.name = value;
            nameRank = locales.size();
        } else if (key.starts_with("Name[") && key.ends_with("]")) {
            const std::string_view locale = key.substr(5, key.size() - 6);
            // Only locales ranked better than the current name are tried, so a Name[...] for a
            // worse or unlisted locale leaves the name as it is.
            for (std::size_t i = 0; i < locales.size() && i < nameRank; ++i) {
                if (locales[i] == locale) {
                    entry.name = value;
                    nameRank = i;
                }
            }
        }
    }
    // Type must be exactly "Application" and Hidden anything but exactly "true".
    if (!isApplication || hidden) return std::nullopt;
    // TryExec wins over Exec when both are present.
    entry.program = programOf(!tryExec.empty() ? tryExec : exec);
    return entry;
}

std::vector<std::string> userLocales() {
    const char* value = nullptr;
    // The first of the three that is set and non-empty is used. When none is, value ends null or
    // empty and no locales come back.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = std::getenv(name);
        if (value && *value) break;
    }
    if (!value || !*value) return {};
    std::string locale = value;
    // Encoding and modifier are cut: "de_CH.UTF-8" and "de_CH@euro" both give "de_CH", and "de" is
    // then added as the fallback.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    std::vector<std::string> out{locale};
    if (auto underscore = locale.find('_'); underscore != std::string::npos)
        out.push_back(locale.substr(0, underscore));
    return out;
}

std::vector<std::filesystem::path> standardApplicationFolders() {
    std::vector<std::filesystem::path> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Only absolute paths are used: a relative XDG_DATA_HOME falls back to HOME, and relative
    // entries of XDG_DATA_DIRS are skipped.
    if (dataHome && *dataHome == '/') {
        folders.emplace_back(std::filesystem::path(dataHome) / "applications");
    } else if (home && *home == '/') {
        folders.emplace_back(std::filesystem::path(home) / ".local/share/applications");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // Splits on colons, the final segment included; start passes the end only after that segment.
    // "/opt/share::/usr/share" gives /opt/share/applications and /usr/share/applications, with the
    // empty segment skipped.
    while (start <= dirs.size()) {
        const auto end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && dir.front() == '/')
            folders.emplace_back(std::filesystem::path(dir) / "applications");
        start = end + 1;
    }
    return folders;
}

DesktopEntries DesktopEntries::load(const std::vector<std::filesystem::path>& folders,
                                    const std::vector<std::string>& locales) {
    DesktopEntries out;
    // seen spans all folders, so the first folder to hold an id wins. The id is claimed before the
    // size check and the parse, so an oversized, non-application or Hidden=true file still hides
    // the same id in later folders.
    std::set<std::string> seen;
    std::size_t files = 0;
    for (const auto& folder : folders) {
        std::error_code ec;
        std::filesystem::recursive_directory_iterator it(
            folder, std::filesystem::directory_options::skip_permission_denied, ec);
        // A folder that cannot be opened, a missing one included, is skipped.
        if (ec) continue;
        std::vector<std::filesystem::path> paths;
        for (; it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // A failed step ends only this folder's walk. The shared counter is raised for every
            // entry visited.
            if (ec || ++files > mostFiles) break;
            const auto& path = it->path();
            if (path.extension() != ".desktop" || !it->is_regular_file(ec)) continue;
            paths.push_back(path);
        }
        // Directory order is unspecified. Sorting fixes which of two files with the same id wins
        // within one folder, such as a/b.desktop and a-b.desktop, and also the order that match
        // scans.
        std::sort(paths.begin(), paths.end()); // the same choice on every run
        for (const auto& path : paths) {
            // "kde/dolphin.desktop" below the folder gives "kde/dolphin", then "kde-dolphin".
            std::string id = path.lexically_relative(folder).replace_extension().string();
            std::replace(id.begin(), id.end(), '/', '-');
            if (!seen.insert(id).second) continue;
            if (std::filesystem::file_size(path, ec) > largestFile || ec) continue;
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            auto entry = parseDesktopEntry(text.str(), locales);
            if (!entry) continue;
            entry->id = std::move(id);
            entry->path = path;
            out.entries_.push_back(std::move(*entry));
        }
    }
    return out;
}

const DesktopEntry* DesktopEntries::match(std::string_view instance, std::string_view wmClass,
                                          std::optional<std::string_view> executable) const {
    // Three passes in falling priority, each over entries_ in load order, returning the first hit:
    // exact StartupWMClass, then ids ignoring case, then the program name. Empty strings never
    // match on either side.
    auto named = [&](std::string_view s) {
        return !s.empty() && ((!wmClass.empty() && s == wmClass) ||
                              (!instance.empty() && s == instance));
    };
    for (const auto& e : entries_)
        if (named(e.startupWMClass)) return &e;
    auto namedLoosely = [&](std::string_view s) {
        return !s.empty() && ((!wmClass.empty() && equalsIgnoringCase(s, wmClass)) ||
                              (!instance.empty() && equalsIgnoringCase(s, instance)));
    };
    for (const auto& e : entries_) {
        // Also the file's own name without a vendor folder ("kde-dolphin" from kde/dolphin) and
        // the last part of a reverse-domain id ("gedit" of "org.gnome.gedit").
        const std::string stem = e.path.stem().string();
        const auto dot = e.id.rfind('.');
        if (namedLoosely(e.id) || namedLoosely(stem) ||
            (dot != std::string::npos && namedLoosely(std::string_view(e.id).substr(dot + 1))))
            return &e;
    }
    if (executable && !executable->empty()) {
        // Only the executable's file name is compared, and case matters: "/usr/bin/gedit" matches
        // an entry whose program is "gedit".
        const std::string program = fileName(*executable);
        for (const auto& e : entries_)
            if (!e.program.empty() && e.program == program) return &e;
    }
    return nullptr;
}

} // namespace trevlin::x11
