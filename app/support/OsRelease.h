// The Linux distribution, from os-release(5): the counterpart of the operating-system version
// that the update check compares with a feed's minimum and that an issue report carries.
//
//   /etc/os-release (or /usr/lib/os-release)   NAME="Debian GNU/Linux"  VERSION_ID="12"
//   version()      12.0    (VERSION_ID with one to three numeric pieces; a lone major gets .0)
//   description()  "Debian GNU/Linux 12"
#pragma once

#include "trevlin/OSVersion.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace trevlin {

struct OsRelease {
    std::map<std::string, std::string, std::less<>> fields;

    /// KEY=value lines; values may be quoted with " or ' and use backslash escapes inside double
    /// quotes. Comments, blank lines and malformed lines are skipped.
    static OsRelease parse(std::string_view text);
    /// The file; empty when it cannot be read.
    static OsRelease read(const std::filesystem::path& file);
    /// /etc/os-release, else /usr/lib/os-release, else empty.
    static OsRelease read();

    std::optional<std::string> value(std::string_view key) const;

    /// VERSION_ID as a version: one to three pieces of decimal digits ("12", "24.04", "3.19.1").
    /// Nothing when it is missing or of another form (a rolling release such as Debian's
    /// testing has none).
    std::optional<OSVersion> version() const;

    /// NAME (or "Linux") followed by VERSION_ID when there is one.
    std::string description() const;
};

} // namespace trevlin
