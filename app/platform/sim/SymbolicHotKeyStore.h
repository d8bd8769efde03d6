// The system's symbolic hotkeys as the simulated window server keeps them: every hotkey is on
// until turned off. With a folder, the state lives in a small JSON file there, so that several
// simulated desktops (and processes) share it, as the real window server's state outlives the
// process that changed it.
#pragma once

#include "platform/Identifiers.h"

#include <filesystem>
#include <optional>
#include <set>

namespace trevlin::sim {

class SymbolicHotKeyStore {
public:
    /// In memory only.
    SymbolicHotKeyStore() = default;
    /// Kept in `folder`/symbolic-hotkeys.json, read on every query and replaced atomically on
    /// every change.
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

    std::optional<std::filesystem::path> folder_;
    std::set<SymbolicHotKeyId> memory_;
};

} // namespace trevlin::sim
