// File form: {"disabled":[1,2,6]}. A missing file means every hotkey is on.
#include "platform/sim/SymbolicHotKeyStore.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace trevlin::sim {

SymbolicHotKeyStore::SymbolicHotKeyStore(std::filesystem::path folder)
    : folder_(std::move(folder)) {}

std::optional<std::filesystem::path> SymbolicHotKeyStore::file() const {
    if (!folder_) return std::nullopt;
    return *folder_ / fileName;
}

namespace {

// How long after its last change a file's time stamp is trusted to tell versions apart: the
// kernel stamps files from a coarse clock, so two changes within one tick can carry the same
// time. A file changed more recently than this is read again on the next query.
constexpr std::int64_t racyNanoseconds = 100'000'000;

std::int64_t nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t wallClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

std::optional<std::set<SymbolicHotKeyId>> parse(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return std::nullopt;
    const auto member = json.find("disabled");
    if (member == json.end() || !member->is_array()) return std::nullopt;
    std::set<SymbolicHotKeyId> result;
    for (const auto& value : *member) {
        if (!value.is_number_integer()) return std::nullopt;
        // Unsigned values above the signed range would wrap around when read as signed.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<SymbolicHotKeyId>::max()))
            return std::nullopt;
        const auto n = value.get<std::int64_t>();
        if (n < std::numeric_limits<SymbolicHotKeyId>::min() ||
            n > std::numeric_limits<SymbolicHotKeyId>::max())
            return std::nullopt;
        result.insert(static_cast<SymbolicHotKeyId>(n));
    }
    return result;
}

} // namespace

std::optional<std::set<SymbolicHotKeyId>> SymbolicHotKeyStore::load() const {
    if (!folder_) return memory_;
    const auto path = *file();
    // Plain system calls: nothing here may throw, whatever sits at the path (a folder, say).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        cache_.reset();
        // No file there (nor a folder to hold one): every hotkey is on.
        if (errno == ENOENT || errno == ENOTDIR) return std::set<SymbolicHotKeyId>{};
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        cache_.reset();
        return std::nullopt;
    }
    // Every change replaces the file, so the same identity, size and times mean the same
    // content: the file is read only when it changed.
    const FileVersion version{static_cast<std::uint64_t>(info.st_dev),
                              static_cast<std::uint64_t>(info.st_ino),
                              static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim),
                              nanoseconds(info.st_ctim)};
    if (cache_ && cache_->version == version) {
        ::close(fd);
        return cache_->content;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            cache_.reset();
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    auto content = parse(text);
    const bool settled =
        wallClockNow() - std::max(version.modified, version.changed) > racyNanoseconds;
    if (settled)
        cache_ = Cached{version, content};
    else
        cache_.reset();
    return content;
}

bool SymbolicHotKeyStore::save(const std::set<SymbolicHotKeyId>& disabled) const {
    std::error_code error;
    std::filesystem::create_directories(*folder_, error);
    if (error) return false;
    const auto path = *file();
    // A unique temporary name per process and write, then one rename: a reader in another
    // process sees the old file or the new one, never half of one.
    static std::atomic<unsigned> counter{0};
    std::ostringstream name;
    name << fileName << ".tmp." << ::getpid() << "." << ++counter;
    const auto temporary = *folder_ / name.str();
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << nlohmann::json{{"disabled", disabled}}.dump();
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

namespace {
// Serialises read-modify-write between processes sharing the folder; released on destruction.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        fd_ =
            ::open((folder / "symbolic-hotkeys.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};
} // namespace

bool SymbolicHotKeyStore::setEnabled(SymbolicHotKeyId hotkey, bool enabled) {
    std::optional<FolderLock> lock;
    if (folder_) lock.emplace(*folder_);
    auto current = load();
    // An unreadable file is replaced rather than left in a state nobody can read.
    std::set<SymbolicHotKeyId> disabled = current.value_or(std::set<SymbolicHotKeyId>{});
    if (enabled)
        disabled.erase(hotkey);
    else
        disabled.insert(hotkey);
    if (!folder_) {
        memory_ = std::move(disabled);
        return true;
    }
    return save(disabled);
}

std::optional<bool> SymbolicHotKeyStore::isEnabled(SymbolicHotKeyId hotkey) const {
    auto current = load();
    if (!current) return std::nullopt;
    return !current->contains(hotkey);
}

std::set<SymbolicHotKeyId> SymbolicHotKeyStore::disabled() const {
    return load().value_or(std::set<SymbolicHotKeyId>{});
}

} // namespace trevlin::sim
