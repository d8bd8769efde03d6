// The system's symbolic hotkeys as the simulated window server keeps them: every hotkey is on
// until turned off. With a folder, the state lives in a small JSON file there, so that several
// simulated desktops (and processes) share it, as the real window server's state outlives the
// process that changed it.
#pragma once

#include "platform/Identifiers.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>

namespace trevlin::sim {

class SymbolicHotKeyStore {
public:
    /// In memory only.
    SymbolicHotKeyStore() = default;
    /// Kept in `folder`/symbolic-hotkeys.json, replaced atomically on every change, and read
    /// again only when the file there is another one or has changed since it was last read.
    /// Whatever sits at that path (a folder, a damaged file), nothing throws: it reads as no
    /// answer and a change is refused or repairs it. One thread at a time.
    explicit SymbolicHotKeyStore(std::filesystem::path folder);

    /// False when the file cannot be written (the state is then unchanged).
    bool setEnabled(SymbolicHotKeyId hotkey, bool enabled);
    /// Empty when the file exists but cannot be read or does not hold the expected shape.
    std::optional<bool> isEnabled(SymbolicHotKeyId hotkey) const;
    /// The hotkeys that are off; empty when unreadable.
    std::set<SymbolicHotKeyId> disabled() const;

    static constexpr const char* fileName = "symbolic-hotkeys.json";
    std::optional<std::filesystem::path> file() const;

private:
    std::optional<std::set<SymbolicHotKeyId>> load() const;
    bool save(const std::set<SymbolicHotKeyId>& disabled) const;

    /// What tells one version of the file from another.
    struct FileVersion {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modified = 0; // nanoseconds since the epoch
        std::int64_t changed = 0;
        friend bool operator==(const FileVersion&, const FileVersion&) = default;
    };
    struct Cached {
        FileVersion version;
        std::optional<std::set<SymbolicHotKeyId>> content;
    };

    std::optional<std::filesystem::path> folder_;
    std::set<SymbolicHotKeyId> memory_;
    mutable std::optional<Cached> cache_;
};

} // namespace trevlin::sim
