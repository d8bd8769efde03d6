// XSETTINGS: the desktop settings a settings daemon (gsd-xsettings, xfsettingsd, xsettingsd)
// publishes to X clients in the `_XSETTINGS_SETTINGS` property of the window owning the
// `_XSETTINGS_S<screen>` selection. The property is a byte order mark, a serial, a count, and
// that many settings: a type (integer, string or colour), a name, a serial and the value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace trevlin::x11 {

/// The integer setting `name` in an `_XSETTINGS_SETTINGS` property. Empty when it is absent, not
/// an integer, or the data is malformed (a count or a length that runs past the end).
std::optional<std::int32_t> xsettingsInteger(std::span<const std::uint8_t> property,
                                             std::string_view name);

/// Whether the desktop asks for animations, from "Net/EnableAnimations" or, failing that,
/// "Gtk/EnableAnimations"; empty when the settings say neither.
std::optional<bool> xsettingsEnableAnimations(std::span<const std::uint8_t> property);

} // namespace trevlin::x11
