// Defaults domains stored as JSON documents, replaced atomically under an advisory lock.
#include "trevlin/FileDefaults.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trevlin {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Documents nested deeper than this many brackets are rejected before parsing, which bounds the
// recursion in parsing and in fromJson.
constexpr std::size_t maxNesting = 256;
// A preferences file is a few kilobytes; anything far larger is not one of ours.
constexpr std::uint64_t maxFileSize = 64u << 20;

// Closes the descriptor when it goes out of scope.
class FileDescriptor {
public:
    // -1 means no descriptor. Copying is deleted, so each descriptor is closed by exactly one
    // owner.
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded (a late write error shows up here).
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// Deepest bracket nesting outside strings; stops counting once past `limit`.
std::size_t nestingDepth(std::string_view text, std::size_t limit) {
    // Brackets inside string literals are not counted, and a backslash escapes the next character.
    // For example, {"a":[1,"]"]} gives 2. A closer at depth 0 is ignored.
    std::size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// Declared ahead because fromJson and dictionaryFromJson call each other.
std::optional<PropertyValue> fromJson(const json& value);

// A member that decodes to nothing, such as null or a malformed tag, is dropped rather than
// failing the whole object.
PropertyValue::Dictionary dictionaryFromJson(const json& object) {
    PropertyValue::Dictionary result;
    for (const auto& [key, member] : object.items())
        if (auto decoded = fromJson(member)) result.insert_or_assign(key, std::move(*decoded));
    return result;
}

// Reverses the tags written by toJson: $date carries an ISO 8601 string, $real carries "inf",
// "-inf" or "nan", and $dict wraps a dictionary whose only key starts with '$'. A known tag with a
// wrong payload yields nullopt, so the enclosing member is dropped.
std::optional<PropertyValue> taggedFromJson(const std::string& tag, const json& payload) {
    if (tag == "$date") {
        if (!payload.is_string()) return std::nullopt;
        if (auto date = parseISO8601(payload.get_ref<const std::string&>())) return *date;
        return std::nullopt;
    }
    if (tag == "$real") {
        if (!payload.is_string()) return std::nullopt;
        const auto& text = payload.get_ref<const std::string&>();
        if (text == "inf") return std::numeric_limits<double>::infinity();
        if (text == "-inf") return -std::numeric_limits<double>::infinity();
        if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
        return std::nullopt;
    }
    if (tag == "$dict") {
        if (!payload.is_object()) return std::nullopt;
        return dictionaryFromJson(payload);
    }
    // An unknown tag is just a dictionary with one odd key.
    PropertyValue::Dictionary plain;
    // For example, {"$x": 5} becomes the dictionary {"$x": 5}, while a null payload gives an empty
    // dictionary.
    if (auto decoded = fromJson(payload)) plain.emplace(tag, std::move(*decoded));
    return plain;
}

std::optional<PropertyValue> fromJson(const json& value) {
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
        return value.get<std::int64_t>();
    // Values up to INT64_MAX stay integers. A larger one, such as 2^63, becomes a double and loses
    // precision past 2^53.
    case json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(number);
        return static_cast<double>(number);
    }
    case json::value_t::number_float:
        return value.get<double>();
    case json::value_t::string:
        return value.get<std::string>();
    case json::value_t::array: {
        PropertyValue::Array result;
        result.reserve(value.size());
        for (const auto& element : value)
            if (auto decoded = fromJson(element)) result.push_back(std::move(*decoded));
        return result;
    }
    case json::value_t::object:
        // Any object with a single key starting with '$' is read as a tag. This is why toJson
        // wraps such dictionaries in $dict.
        if (value.size() == 1 && value.begin().key().starts_with('$'))
            return taggedFromJson(value.begin().key(), value.begin().value());
        return dictionaryFromJson(value);
    // A null yields nullopt, so arrays and dictionaries leave it out.
    default: // null, binary, discarded
        return std::nullopt;
    }
}

json toJson(const PropertyValue& value);

json dictionaryToJson(const PropertyValue::Dictionary& dictionary) {
    json object = json::object();
    for (const auto& [key, member] : dictionary)
        object[key] = toJson(member);
    return object;
}

// JSON has no infinity or NaN, and no date type, so these values are written as tagged one-key
// objects that taggedFromJson reads back.
json toJson(const PropertyValue& value) {
    switch (value.kind()) {
    case PropertyValue::Kind::boolean:
        return *value.boolean();
    case PropertyValue::Kind::integer:
        return *value.integer();
    case PropertyValue::Kind::real: {
        const double number = *value.real();
        if (std::isnan(number)) return {{"$real", "nan"}};
        if (std::isinf(number)) return {{"$real", number > 0 ? "inf" : "-inf"}};
        return number;
    }
    case PropertyValue::Kind::text:
        return *value.text();
    case PropertyValue::Kind::date:
        return {{"$date", formatISO8601(*value.date())}};
    case PropertyValue::Kind::array: {
        json array = json::array();
        for (const auto& element : *value.array())
            array.push_back(toJson(element));
        return array;
    }
    case PropertyValue::Kind::dictionary: {
        const auto& dictionary = *value.dictionary();
        json object = dictionaryToJson(dictionary);
        // A one-key dictionary such as {"$date": "x"} is written as {"$dict": {"$date": "x"}}, so
        // reading it back does not mistake it for a date.
        if (dictionary.size() == 1 && dictionary.begin()->first.starts_with('$'))
            return {{"$dict", std::move(object)}};
        return object;
    }
    }
    return nullptr;
}

// "missing" means no file. "parsed" includes a whitespace-only file. "damaged" means too large or
// not a JSON object. "unreadable" means open, stat or read failed, or the path is not a regular
// file.
enum class LoadState { missing, parsed, damaged, unreadable };

struct LoadResult {
    LoadState state = LoadState::missing;
    PropertyValue::Dictionary contents;
    // Why a damaged file is not a settings document, as the tail of a log line.
    std::string_view damage;
};

// Reads to end of file and retries on EINTR; expectedSize is only a reservation hint. Returns
// nullopt on a read error or once the text would pass maxFileSize, which covers a file that grew
// after fstat.
std::optional<std::string> readAll(int fd, std::uint64_t expectedSize) {
    std::string text;
    text.reserve(static_cast<std::size_t>(expectedSize));
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::nullopt;
        if (count == 0) return text;
        if (text.size() + static_cast<std::size_t>(count) > maxFileSize) return std::nullopt;
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

// Only ENOENT counts as missing; any other open failure, or a directory or device, is unreadable.
// An oversized file is reported as damaged from fstat alone, without being read.
LoadResult loadFile(const fs::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return {errno == ENOENT ? LoadState::missing : LoadState::unreadable, {}, {}};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {LoadState::unreadable, {}, {}};
    if (static_cast<std::uint64_t>(info.st_size) > maxFileSize)
        return {LoadState::damaged, {}, "it is larger than 64 MiB"};
    const auto text = readAll(fd.get(), static_cast<std::uint64_t>(info.st_size));
    if (!text) return {LoadState::unreadable, {}, {}};
    // An empty file holds no settings, so there is nothing to keep aside.
    if (text->find_first_not_of(" \t\r\n") == std::string::npos) return {LoadState::parsed, {}, {}};
    auto contents = FileDefaults::decodeDomain(*text);
    if (!contents) return {LoadState::damaged, {}, "it does not parse as a JSON object"};
    return {LoadState::parsed, std::move(*contents), {}};
}

// Loops over partial writes and retries on EINTR. A write of zero bytes counts as failure so the
// loop cannot spin forever.
bool writeFully(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// Moves a damaged document aside under the first free `.corrupt` name; that name, or nothing
// when the move failed.
std::optional<fs::path> preserveDamaged(const fs::path& file) {
    // Tries name.corrupt, then name.corrupt.1 up to name.corrupt.999. symlink_status treats a
    // dangling symlink as a taken name. A failed rename gives up at once instead of trying the
    // next name.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path aside = file;
        aside += attempt == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(attempt);
        std::error_code error;
        if (fs::symlink_status(aside, error).type() != fs::file_type::not_found) continue;
        if (::rename(file.c_str(), aside.c_str()) != 0) return std::nullopt;
        return aside;
    }
    return std::nullopt;
}

bool replaceAtomically(const fs::path& folder, const std::string& name, const fs::path& file,
                       std::string_view text) {
    // The temporary sits in the same folder, so the rename stays on one filesystem. Its leading
    // dot cannot collide with a domain file, because domain names may not start with '.'.
    std::string temporary = (folder / ("." + name + ".json.XXXXXX")).string();
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) return false;
    // The data is written, synced and closed (where deferred errors surface) before the rename, so
    // the target only ever sees complete text. The && chain stops at the first failure, and the
    // temporary is then unlinked.
    const bool written = writeFully(fd.get(), text) && ::fsync(fd.get()) == 0 && fd.close() &&
                         ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!written) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here leaves a good file, so it is not reported.
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) ::fsync(directory.get());
    return true;
}

} // namespace

FileDefaults::FileDefaults(fs::path folder, std::string domainName)
    : folder_(std::move(folder)), name_(std::move(domainName)), file_(folder_ / (name_ + ".json")) {
}

// Returns nullptr for a name that fails isValidDomainName, so no domain file can lie outside the
// folder.
std::shared_ptr<FileDefaults> FileDefaults::open(fs::path folder, std::string_view domainName) {
    if (!isValidDomainName(domainName)) return nullptr;
    return std::make_shared<FileDefaults>(std::move(folder), std::string(domainName));
}

bool FileDefaults::isValidDomainName(std::string_view name) {
    // Allows only letters, digits, '.', '-' and '_', with no '/' and no leading dot, so ".." and
    // hidden names are impossible.
    if (name.empty() || name.size() > 255 || name.front() == '.') return false;
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

// Each variable is used only if it holds an absolute path; unset or relative values fall through,
// and with neither usable there is no folder.
std::optional<fs::path> FileDefaults::standardFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return fs::path(config) / "trevlin";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return fs::path(home) / ".config" / "trevlin";
    return std::nullopt;
}

// The depth check runs before parsing. With exceptions off, a parse error gives a discarded value
// that is not an object and so yields nullopt.
std::optional<PropertyValue::Dictionary> FileDefaults::decodeDomain(std::string_view document) {
    if (nestingDepth(document, maxNesting) > maxNesting) return std::nullopt;
    try {
        const json parsed = json::parse(document, nullptr, /*allow_exceptions=*/false);
        if (!parsed.is_object()) return std::nullopt;
        return dictionaryFromJson(parsed);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// Pretty-printed with two-space indentation and a trailing newline.
std::optional<std::string> FileDefaults::encodeDomain(const PropertyValue::Dictionary& contents) {
    try {
        return dictionaryToJson(contents).dump(2) + "\n";
    } catch (const json::exception&) {
        return std::nullopt; // a text or key that is not UTF-8
    }
}

PropertyValue::Dictionary FileDefaults::readDomainFile(const fs::path& folder,
                                                       std::string_view domainName) {
    // An invalid name, a missing file and a damaged file all read as an empty dictionary.
    if (!isValidDomainName(domainName)) return {};
    return loadFile(folder / (std::string(domainName) + ".json")).contents;
}

// Holds device, inode, size and both times in nanoseconds. A file replaced by rename gets a new
// inode, so its stamp differs even when size and times coincide. A missing file has no stamp.
std::optional<FileDefaults::Stamp> FileDefaults::currentStamp() const {
    struct stat info {};
    if (::stat(file_.c_str(), &info) != 0) return std::nullopt;
    return Stamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                 static_cast<std::uint64_t>(info.st_size),
                 info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec,
                 info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec};
}

// Callers hold mutex_. The file reloads only when its stamp differs from the cached one, and two
// missing-file stamps (both nullopt) compare equal. The stamp is taken before loading, so a change
// made during the load shows up as a different stamp next time.
void FileDefaults::refresh() const {
    const std::optional<Stamp> current = currentStamp();
    if (cacheValid_ && current == stamp_) return;
    LoadResult loaded = loadFile(file_);
    cache_ = std::move(loaded.contents);
    damaged_ = loaded.state == LoadState::damaged;
    stamp_ = current;
    cacheValid_ = true;
}

bool FileDefaults::isDamaged() const {
    std::lock_guard lock(mutex_);
    refresh();
    return damaged_;
}

void FileDefaults::setNotice(Notice notice) {
    std::lock_guard lock(mutex_);
    notice_ = std::move(notice);
}

std::optional<PropertyValue> FileDefaults::read(std::string_view key) const {
    std::lock_guard lock(mutex_);
    refresh();
    const auto found = cache_.find(key);
    if (found == cache_.end()) return std::nullopt;
    return found->second;
}

PropertyValue::Dictionary FileDefaults::readAll() const {
    std::lock_guard lock(mutex_);
    refresh();
    return cache_;
}

// A plain write goes through storeUpdate with a maker that ignores the current contents, so it
// gets the same file lock and damaged-file handling.
bool FileDefaults::store(const DefaultsChanges& changes) {
    DefaultsChanges made;
    return storeUpdate([&changes](const PropertyValue::Dictionary&) { return changes; }, made);
}

// mutex_ serialises threads of this process, and flock on a separate lock file serialises other
// processes.
bool FileDefaults::storeUpdate(const ChangeMaker& make, DefaultsChanges& made) {
    std::lock_guard lock(mutex_);
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) return false;

    fs::path lockPath = file_;
    lockPath += ".lock";
    // The lock lives in its own file because the settings file is replaced by rename, and a lock
    // held on the old inode would not exclude writers of the new one.
    FileDescriptor lockFile(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lockFile.valid()) return false;
    int locked = 0;
    while ((locked = ::flock(lockFile.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) return false;

    // Start from what is on disk now, not from the cache: another process may have written.
    LoadResult current = loadFile(file_);
    // A file that cannot be read is never overwritten.
    if (current.state == LoadState::unreadable) return false;
    // A damaged file is renamed aside before the new one is written, so its bytes survive. If that
    // fails, nothing is written.
    if (current.state == LoadState::damaged) {
        const std::optional<fs::path> aside = preserveDamaged(file_);
        if (!aside) return false;
        if (notice_)
            notice_("Trevlin: settings file " + file_.string() + " could not be read (" +
                    std::string(current.damage) + "); kept it as " + aside->string() +
                    " and started from empty settings");
    }

    PropertyValue::Dictionary contents = std::move(current.contents);
    // The maker sees the on-disk contents while the lock is held. Its changes are handed back
    // through made so the caller can notify observers of exactly them.
    made = make(contents);
    const DefaultsChanges& changes = made;
    // Removals are applied before writes, so a key that is both removed and written ends up
    // written.
    for (const auto& key : changes.removals) {
        const auto found = contents.find(key);
        if (found != contents.end()) contents.erase(found);
    }
    for (const auto& [key, value] : changes.writes)
        contents.insert_or_assign(key, value);

    const auto text = encodeDomain(contents);
    if (!text || !replaceAtomically(folder_, name_, file_, *text)) return false;
    // Still under the lock, so the file on disk is the one just written.
    stamp_ = currentStamp();
    cache_ = std::move(contents);
    damaged_ = false;
    // If the new file cannot be stat'ed, the cache is marked invalid and the next read reloads
    // from disk.
    cacheValid_ = stamp_.has_value();
    return true;
}

// One FileDefaults is kept per name, so all callers share its cache, lock and observers. Invalid
// names return nullptr and are not cached.
std::shared_ptr<DefaultsDomain> FileDefaultsStore::domain(std::string_view bundleID) {
    std::lock_guard lock(mutex_);
    if (const auto found = domains_.find(bundleID); found != domains_.end()) return found->second;
    auto opened = FileDefaults::open(folder_, bundleID);
    if (opened) {
        // A newly opened domain gets the store's current notice; setNotice passes later changes on
        // to domains already open.
        opened->setNotice(notice_);
        domains_.emplace(std::string(bundleID), opened);
    }
    return opened;
}

void FileDefaultsStore::setNotice(Notice notice) {
    std::lock_guard lock(mutex_);
    notice_ = std::move(notice);
    for (const auto& [name, domain] : domains_)
        domain->setNotice(notice_);
}

// Reads the file directly, without the shared domain's cache or lock.
PropertyValue::Dictionary FileDefaultsStore::persistentDomain(std::string_view bundleID) const {
    return FileDefaults::readDomainFile(folder_, bundleID);
}

} // namespace trevlin
