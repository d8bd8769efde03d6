// Reading, writing and locating the hotkey journal.
#include "trevlin/HotKeyJournal.h"

#include "trevlin/LegacyMigration.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace trevlin {

namespace fs = std::filesystem;

namespace {

std::optional<std::int32_t> int32Value(const nlohmann::json& value) {
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(high)) return std::nullopt;
        return static_cast<std::int32_t>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < low || number > high) return std::nullopt;
        return static_cast<std::int32_t>(number);
    }
    return std::nullopt; // floats, strings, booleans, null and containers are not identifiers
}

std::error_code lastError() {
    return {errno, std::generic_category()};
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes the rename itself durable; a failure here leaves a correct journal behind, so it is
// not reported.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::optional<HotKeyJournal::Entry> HotKeyJournal::parse(std::string_view bytes) noexcept {
    try {
        const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr,
                                                /*allow_exceptions=*/false);
        if (!json.is_object()) return std::nullopt; // also the result of text that is not JSON
        const auto owner = json.find("ownerPID");
        const auto keys = json.find("keys");
        if (owner == json.end() || keys == json.end() || !keys->is_array()) return std::nullopt;
        const auto ownerPID = int32Value(*owner);
        if (!ownerPID) return std::nullopt;
        Entry entry{*ownerPID, {}};
        entry.keys.reserve(keys->size());
        for (const auto& key : *keys) {
            const auto raw = int32Value(key);
            if (!raw) return std::nullopt;
            entry.keys.push_back(*raw);
        }
        return entry;
    } catch (...) {
        return std::nullopt;
    }
}

std::string HotKeyJournal::encode(const Entry& entry) {
    std::string out = "{\"ownerPID\":" + std::to_string(entry.ownerPID) + ",\"keys\":[";
    for (std::size_t i = 0; i < entry.keys.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(entry.keys[i]);
    }
    out += "]}";
    return out;
}

HotKeyJournal::Entry HotKeyJournal::read() const noexcept {
    try {
        const int fd = ::open(url_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return Entry::empty();
        // Read in a loop, not by the size the file claims, so that a file that keeps growing is
        // bounded too; one byte past the cap is enough to know it is oversized.
        std::string bytes;
        char buffer[4096];
        bool failed = false;
        while (bytes.size() <= maximumSize) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) failed = true;
            if (count <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        ::close(fd);
        if (failed || bytes.size() > maximumSize) return Entry::empty();
        return parse(bytes).value_or(Entry::empty());
    } catch (...) {
        return Entry::empty();
    }
}

std::error_code HotKeyJournal::write(const Entry& entry) const noexcept {
    try {
        const fs::path folder = url_.has_parent_path() ? url_.parent_path() : fs::path(".");
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) return error;

        // The temporary file sits beside the journal so that the rename stays on one file
        // system and therefore replaces the journal in one step.
        // Built by appends: g++ 12 at -O3 reports a false overlap (-Wrestrict) in the
        // operator+ chain "." + name + suffix.
        std::string name = ".";
        name += url_.filename().string();
        name += ".XXXXXX";
        std::string temporary = (folder / name).string();
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0) return lastError();
        const std::string bytes = encode(entry);
        if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
            error = lastError();
            ::close(fd);
            ::unlink(temporary.c_str());
            return error;
        }
        if (::close(fd) != 0) {
            error = lastError();
            ::unlink(temporary.c_str());
            return error;
        }
        if (::rename(temporary.c_str(), url_.c_str()) != 0) {
            error = lastError();
            ::unlink(temporary.c_str());
            return error;
        }
        syncFolder(folder);
        return {};
    } catch (const std::bad_alloc&) {
        return std::make_error_code(std::errc::not_enough_memory);
    } catch (...) {
        return std::make_error_code(std::errc::io_error);
    }
}

void HotKeyJournal::clear() const noexcept {
    std::error_code ignored;
    fs::remove(url_, ignored);
}

HotKeyJournal HotKeyJournal::standard(const fs::path& baseDirectory) {
    const fs::path url =
        baseDirectory / LegacyIdentity::newAppSupportName / LegacyIdentity::journalFileName;
    // A journal written under the former product name still names keys that are off; moving it
    // here lets recovery and the watchdog find it.
    LegacyMigration::migrateJournal(
        baseDirectory / LegacyIdentity::oldAppSupportName / LegacyIdentity::journalFileName, url);
    return HotKeyJournal(url);
}

std::optional<HotKeyJournal> HotKeyJournal::standard() {
    const auto base = applicationSupportDirectory();
    if (!base) return std::nullopt;
    return standard(*base);
}

std::optional<fs::path> applicationSupportDirectory(const char* xdgDataHome, const char* home) {
    // Relative values are ignored: a journal whose place depends on the working folder could
    // not be found again by the watchdog or the next launch.
    if (xdgDataHome && *xdgDataHome) {
        fs::path data(xdgDataHome);
        if (data.is_absolute()) return data;
    }
    if (home && *home) {
        fs::path base(home);
        if (base.is_absolute()) return base / ".local" / "share";
    }
    return std::nullopt;
}

std::optional<fs::path> applicationSupportDirectory() {
    return applicationSupportDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

} // namespace trevlin
