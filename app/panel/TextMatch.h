// Finding typed text inside a row's text the way the panel colours it: the first occurrence,
// ignoring case and diacritics, without any locale's rules.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace trevlin {

/// A stretch of a UTF-8 text in byte offsets: `begin` inclusive, `end` exclusive.
struct ByteRange {
    std::size_t begin = 0;
    std::size_t end = 0;

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

/// The first occurrence of `query` in `text`, both UTF-8, comparing case-insensitively (full
/// Unicode case folding, so "STRASSE" finds "Straße") and diacritic-insensitively (marks are
/// dropped after canonical decomposition, so "e" finds "é" in composed or decomposed form).
///
/// The answer is a range of `text`'s bytes on character boundaries: a character whose folded
/// form is only partly matched is covered whole, and the marks that follow a matched character
/// are covered with it. Nothing for an empty `query` (or one made of marks only), and when there
/// is no occurrence. Malformed UTF-8 is read as replacement characters, one per bad sequence.
std::optional<ByteRange> findIgnoringCaseAndDiacritics(std::string_view text,
                                                       std::string_view query);

} // namespace trevlin
