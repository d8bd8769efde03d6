// Unicode text services for search: counting user-perceived characters, trimming blank space,
// and lowercasing typed text for dictionary keys. (Canonical equivalence lives in TextCompare.h.)
//
// Everything works on UTF-8. Ill-formed byte sequences never fail an operation: they are kept
// as they are where the result is made of the input's bytes, and count as one character each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trevlin::TextServices {

// Number of grapheme clusters (what a user sees as one character): "e" + U+0301 is one,
// an emoji ZWJ sequence is one, CR LF is one.
std::size_t characterCount(std::string_view text);

// The text without leading and trailing space separators (general category Zs, which includes
// the no-break and ideographic spaces) and tab characters. Line breaks are kept. The result
// views the caller's bytes.
std::string_view trimmed(std::string_view text);

// The locale-independent full lowercase mapping (root locale): "İ" becomes "i" + U+0307, "ẞ"
// becomes "ß", and a final capital sigma becomes "ς".
std::string lowercased(std::string_view text);

} // namespace trevlin::TextServices
