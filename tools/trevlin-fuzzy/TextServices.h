// The Unicode services the command line needs around the byte-level matcher: trimming a typed
// query and counting its user-perceived characters (grapheme clusters), through ICU.
#pragma once

#include <unicode/brkiter.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace trevlin::tool {

/// Removes leading and trailing space separators (Unicode category Zs) and tabs; line breaks
/// stay. Malformed UTF-8 is never trimmed.
std::string_view trimQuery(std::string_view text);

/// Counts grapheme clusters with one character break iterator, created once.
class GraphemeCounter {
public:
    GraphemeCounter();
    ~GraphemeCounter();
    GraphemeCounter(const GraphemeCounter&) = delete;
    GraphemeCounter& operator=(const GraphemeCounter&) = delete;

    /// False when ICU could not provide the break iterator.
    bool isAvailable() const { return iterator_ != nullptr; }

    /// The number of user-perceived characters of UTF-8 text, counting no further than `limit`.
    /// Malformed sequences count as replacement characters.
    std::size_t count(std::string_view text, std::size_t limit);

private:
    std::unique_ptr<icu::BreakIterator> iterator_;
};

} // namespace trevlin::tool
