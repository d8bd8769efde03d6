// Unicode text measures used by the issue report and the update feed: trimming of white space
// and newlines, UTF-16 length, and user-perceived characters (grapheme clusters). Text is UTF-8;
// an ill-formed byte sequence counts as one replacement character and is never white space.
#pragma once

#include <cstddef>
#include <string_view>

namespace trevlin::IssueReportText {

// The text without white space and newlines (the Unicode White_Space property) at either end.
std::string_view trimmed(std::string_view text);

// Whether any code point of the text is white space or a newline.
bool containsWhitespace(std::string_view text);

// Number of UTF-16 code units the text takes: a character outside the Basic Multilingual Plane
// counts two.
std::size_t utf16Length(std::string_view text);

// Number of grapheme clusters, counting no further than limit (so limit + 1 means "more").
std::size_t characterCount(std::string_view text, std::size_t limit);

// The first count grapheme clusters of the text.
std::string_view characterPrefix(std::string_view text, std::size_t count);

} // namespace trevlin::IssueReportText
