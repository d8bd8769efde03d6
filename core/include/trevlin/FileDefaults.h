// Defaults domains stored as files: one JSON document per domain, `<domain>.json`, in the user's
// configuration folder ($XDG_CONFIG_HOME/trevlin, by default ~/.config/trevlin).
//
// The document is one JSON object mapping each key to its value:
//   Boolean     true / false
//   integer     a JSON number without fraction or exponent: 42
//   real        a JSON number always written with a fraction or exponent (620.0, 1e+20), so it
//               reads back as a real even when integral; infinities and NaN are written as
//               {"$real": "inf"}, {"$real": "-inf"}, {"$real": "nan"}
//   text        a JSON string
//   date        {"$date": "2024-05-01T12:34:56.123456789Z"} (UTC, nanosecond fraction; reading
//               also accepts any fraction length and "+HH:MM" / "-HH:MM" offsets)
//   array       a JSON array
//   dictionary  a JSON object; one whose only key begins with "$" is wrapped as {"$dict": {...}}
//               so it cannot be mistaken for a tagged value
// A JSON null, or a tagged object whose payload is malformed, is not a value: that entry or
// element is skipped when reading.
//
// Writes re-read the file under an advisory lock (flock on `<domain>.json.lock` beside it), apply
// the change and replace the file atomically (temporary file in the same folder, fsync, rename),
// so two processes writing different keys keep each other's keys. A file that cannot be parsed
// reads as empty (and isDamaged says so); before the first write over it, it is renamed to
// `<domain>.json.corrupt` (or `.corrupt.1`, `.corrupt.2`... when that exists) so the user's
// settings are never overwritten, and the notice, when one is set, gets one line naming both
// files and the reason.
#pragma once

#include "trevlin/DefaultsDomain.h"

#include <filesystem>
#include <map>

namespace trevlin {

class FileDefaults final : public DefaultsDomain {
public:
    // Null when `domainName` cannot name a file (see isValidDomainName).
    static std::shared_ptr<FileDefaults> open(std::filesystem::path folder,
                                              std::string_view domainName);

    std::optional<PropertyValue> read(std::string_view key) const override;
    PropertyValue::Dictionary readAll() const override;
    bool isDamaged() const override;

    const std::filesystem::path& file() const { return file_; }

    // Receives the line that reports a damaged file kept aside.
    void setNotice(Notice notice);

    // The folder of the user's domains: $XDG_CONFIG_HOME/trevlin when that is an absolute path,
    // else $HOME/.config/trevlin; nothing without either.
    static std::optional<std::filesystem::path> standardFolder();

    // A bundle identifier usable as a file name: 1 to 255 characters from letters, digits, '.',
    // '-' and '_', not starting with '.'.
    static bool isValidDomainName(std::string_view name);

    // The document form described above. decodeDomain gives nothing for text that is not a JSON
    // object (or nests deeper than 256 levels); it never throws.
    static std::optional<PropertyValue::Dictionary> decodeDomain(std::string_view document);
    // Nothing when a text or key is not valid UTF-8.
    static std::optional<std::string> encodeDomain(const PropertyValue::Dictionary& contents);

    // The whole domain stored in `folder`, read without opening it for writing; empty when the
    // file is missing, unreadable or damaged, or the name is not valid.
    static PropertyValue::Dictionary readDomainFile(const std::filesystem::path& folder,
                                                    std::string_view domainName);

    FileDefaults(std::filesystem::path folder, std::string domainName);

protected:
    bool store(const DefaultsChanges& changes) override;
    bool storeUpdate(const ChangeMaker& make, DefaultsChanges& made) override;

private:
    struct Stamp {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified = 0, changed = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    std::optional<Stamp> currentStamp() const;
    void refresh() const;

    std::filesystem::path folder_;
    std::string name_;
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    // The contents as of `stamp_`; a read re-loads the file only when its stamp changed, which an
    // atomic replacement always does (new inode).
    mutable PropertyValue::Dictionary cache_;
    mutable std::optional<Stamp> stamp_;
    mutable bool cacheValid_ = false;
    mutable bool damaged_ = false;
    Notice notice_;
};

class FileDefaultsStore final : public DefaultsStore {
public:
    explicit FileDefaultsStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::shared_ptr<DefaultsDomain> domain(std::string_view bundleID) override;
    PropertyValue::Dictionary persistentDomain(std::string_view bundleID) const override;
    // Given to every domain opened from this store, now and later.
    void setNotice(Notice notice) override;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    Notice notice_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<FileDefaults>, std::less<>> domains_;
};

} // namespace trevlin
