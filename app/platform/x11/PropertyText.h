// Text from X properties made safe to hold: window titles, class names and host names arrive as
// bytes of any length and encoding, and leave here as bounded, valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trevlin::x11 {

/// The longest title kept, in bytes. Titles are read with this bound, so a client that sets a
/// title of megabytes costs no more than this.
inline constexpr std::size_t maximumTitleBytes = 4096;

/// UTF-8 text (`_NET_WM_NAME`, `WM_CLASS` of modern clients): ill-formed sequences (overlong
/// forms, surrogates, stray bytes) become U+FFFD, a NUL ends the text, and the result is cut at a
/// character boundary to at most `maximumTitleBytes`.
std::string fromUtf8(std::string_view bytes);

/// Latin-1 text (`WM_NAME` of type STRING): each byte is its own code point. A NUL ends the text;
/// bounded like `fromUtf8`.
std::string fromLatin1(std::string_view bytes);

/// The NUL-separated strings of a property such as `WM_CLASS` (instance, class), each through
/// `fromUtf8` (ASCII in practice). A missing final NUL still ends the last string.
std::vector<std::string> splitNulSeparated(std::string_view bytes);

} // namespace trevlin::x11
