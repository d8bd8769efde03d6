// Replacing a file in one step: the new bytes go to a temporary file beside it, which then takes
// its place, so a reader (openbox, the watchdog) never sees half a file. A symbolic link is
// followed, so the user's link (a dotfiles folder, say) stays a link.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace trevlin::x11::AtomicFile {

/// The whole file; empty when it cannot be read.
std::optional<std::string> read(const std::filesystem::path& path);
/// Replaces (or creates, with its folder) the file; keeps the permissions of the file replaced.
bool write(const std::filesystem::path& path, const std::string& bytes);

} // namespace trevlin::x11::AtomicFile
