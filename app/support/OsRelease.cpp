// Reading os-release(5).
#include "support/OsRelease.h"

#include <fstream>

namespace trevlin {

namespace {

// Only ASCII letters, digits and underscore count; a key with any other character makes parse skip
// the whole line.
bool isKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The trailing carriage return is dropped too, so a file with CRLF line ends parses like one with
// LF.
std::string_view trimmedSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A shell-like value: one quoted string, or a bare word. Nothing when quotes do not close.
std::optional<std::string> unquoted(std::string_view raw) {
    // An empty value (KEY=) becomes an empty string, which value() later reports as absent.
    if (raw.empty()) return std::string();
    const char quote = raw.front();
    // A bare word is kept exactly as written, inner spaces and quotes included.
    if (quote != '"' && quote != '\'') return std::string(raw);
    std::string value;
    for (std::size_t i = 1; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == quote) {
            if (i + 1 != raw.size()) return std::nullopt; // text after the closing quote
            return value;
        }
        // Only inside double quotes, and only before \, ", $ or `, does a backslash escape; before
        // any other character it stays, so "a\nb" keeps both the backslash and the n.
        if (quote == '"' && c == '\\' && i + 1 < raw.size()) {
            const char next = raw[i + 1];
            if (next == '\\' || next == '"' || next == '$' || next == '`') {
                value += next;
                ++i;
                continue;
            }
        }
        value += c;
    }
    // The closing quote never came, so the caller skips the line.
    return std::nullopt;
}

} // namespace

OsRelease OsRelease::parse(std::string_view text) {
    OsRelease release;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = trimmedSpaces(text.substr(0, end));
        // With no newline left, end is npos and the rest of the text is the last line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        // An equals sign in first position would give an empty key.
        if (equals == 0 || equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        bool validKey = true;
        for (char c : key)
            validKey = validKey && isKeyCharacter(c);
        if (!validKey) continue;
        // A later line with the same key replaces the earlier value, unless its quotes do not
        // close.
        if (auto value = unquoted(line.substr(equals + 1))) {
            release.fields.insert_or_assign(std::string(key), std::move(*value));
        }
    }
    return release;
}

OsRelease OsRelease::read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    // os-release is a few hundred bytes; anything much larger is not one.
    constexpr std::size_t limit = 64 * 1024;
    std::string buffer(limit, '\0');
    in.read(buffer.data(), static_cast<std::streamsize>(limit));
    // gcount gives the bytes actually read, so a file over the limit is cut and its tail ignored.
    buffer.resize(static_cast<std::size_t>(in.gcount()));
    return parse(buffer);
}

OsRelease OsRelease::read() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::error_code error;
        // The first path that exists is used even if it then cannot be opened; an error from
        // exists counts as absent.
        if (std::filesystem::exists(path, error)) return read(path);
    }
    return {};
}

std::optional<std::string> OsRelease::value(std::string_view key) const {
    const auto found = fields.find(key);
    // A key present with an empty value is treated like a missing one.
    if (found == fields.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

std::optional<OSVersion> OsRelease::version() const {
    const auto id = value("VERSION_ID");
    if (!id) return std::nullopt;
    // A release numbered by its major alone ("12") is that major's .0 release.
    if (id->find('.') == std::string::npos) return OSVersion::parse(*id + ".0");
    return OSVersion::parse(*id);
}

std::string OsRelease::description() const {
    std::string text = value("NAME").value_or("Linux");
    if (const auto id = value("VERSION_ID")) text += " " + *id;
    return text;
}

} // namespace trevlin
