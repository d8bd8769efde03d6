// HotKeyJournal: the file naming the system hotkeys this process has disabled, so that a
// watchdog or a later launch can turn them back on if the process dies without doing so.
//
// Format: {"ownerPID":4127,"keys":[1,2,6]}. Written compactly with "ownerPID" first and replaced
// atomically; read leniently about order and white space but strictly about members and types.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace trevlin {

class HotKeyJournal {
public:
    struct Entry {
        std::int32_t ownerPID = 0;      // the process that disabled the keys
        std::vector<std::int32_t> keys; // raw hotkey identifiers, ascending

        // Stands for an absent journal.
        static Entry empty() { return {}; }

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit HotKeyJournal(std::filesystem::path url) : url_(std::move(url)) {}

    const std::filesystem::path& url() const { return url_; }

    // The journal in the per-user application-support folder, after moving a journal left by
    // the former product name into place. Nothing when that folder cannot be determined.
    static std::optional<HotKeyJournal> standard();
    // The same for a given application-support folder: <base>/Trevlin/disabled-hotkeys.json,
    // after moving <base>/Pilvo/disabled-hotkeys.json there if only that one exists.
    static HotKeyJournal standard(const std::filesystem::path& baseDirectory);

    // A journal is a few dozen bytes; a file larger than this is not one of ours, and reading
    // it whole would hold up every start-up.
    static constexpr std::size_t maximumSize = 1u << 20;

    // The whole journal; a missing, unreadable, malformed or oversized (beyond maximumSize) file
    // reads as Entry::empty().
    Entry read() const noexcept;

    // Creates the folder and replaces the file in one step (temporary file in the same folder,
    // flushed to disk, then renamed over the journal), so a reader never sees half a journal.
    // Returns the file system's error, or an empty error_code on success.
    [[nodiscard]] std::error_code write(const Entry& entry) const noexcept;

    // Deletes the file; every error, a missing file included, is ignored.
    void clear() const noexcept;

    // The decoded entry of a journal's bytes, or nothing when they are not a valid journal:
    // not JSON, not an object, "ownerPID" or "keys" missing, a wrong type or a value outside
    // 32 bits. Other members are ignored.
    static std::optional<Entry> parse(std::string_view bytes) noexcept;

    // The compact byte form written to disk.
    static std::string encode(const Entry& entry);

    friend bool operator==(const HotKeyJournal&, const HotKeyJournal&) = default;

private:
    std::filesystem::path url_;
};

// The per-user "Application Support" folder on this system: $XDG_DATA_HOME when it is set to an
// absolute path, else $HOME/.local/share; nothing when neither is usable. The values are passed
// in so that the rule can be checked without touching the real environment.
std::optional<std::filesystem::path> applicationSupportDirectory(const char* xdgDataHome,
                                                                 const char* home);
// The same, read from this process's environment.
std::optional<std::filesystem::path> applicationSupportDirectory();

} // namespace trevlin
