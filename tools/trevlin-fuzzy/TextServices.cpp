// Trimming and grapheme counting through ICU.
#include "TextServices.h"

#include <cstdint>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace trevlin::tool {

namespace {
bool isTrimmed(UChar32 c) {
    // Tabs and category Zs count as trimmable. U8_NEXT and U8_PREV yield a negative value for a
    // malformed sequence, and `c >= 0` makes that stop the trimming. Line breaks are not Zs, so
    // they stay.
    return c == '\t' || (c >= 0 && u_charType(c) == U_SPACE_SEPARATOR);
}
} // namespace

std::string_view trimQuery(std::string_view text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 c;
        // U8_NEXT moves `next` past one code point; `start` advances only once that code point is
        // known to be trimmable.
        U8_NEXT(s, next, length, c);
        if (!isTrimmed(c)) break;
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c;
        // U8_PREV steps back from `previous` but never before `start`, so the two scans cannot
        // cross. Text of only spaces leaves start equal to length and returns an empty view.
        U8_PREV(s, start, previous, c);
        if (!isTrimmed(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

GraphemeCounter::GraphemeCounter() {
    UErrorCode status = U_ZERO_ERROR;
    iterator_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // On failure the iterator is dropped, so isAvailable is false and count returns 0.
    if (U_FAILURE(status)) iterator_.reset();
}

GraphemeCounter::~GraphemeCounter() = default;

std::size_t GraphemeCounter::count(std::string_view text, std::size_t limit) {
    // Without an iterator, or for empty text, the count is 0 and ICU is not called.
    if (!iterator_ || text.empty()) return 0;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) return 0;
    iterator_->setText(utext, status);
    std::size_t clusters = 0;
    if (U_SUCCESS(status)) {
        iterator_->first();
        // Each boundary that next() finds ends one cluster, and counting stops at `limit`; "hello"
        // with limit 3 gives 3.
        while (clusters < limit && iterator_->next() != icu::BreakIterator::DONE)
            ++clusters;
    }
    // The iterator keeps its own clone of the text; release ours and detach it from the line.
    utext_close(utext);
    return clusters;
}

} // namespace trevlin::tool
