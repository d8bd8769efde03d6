// Unicode text measures over UTF-8, built on ICU.
#include "IssueReportText.h"

#include <cstdint>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace trevlin::IssueReportText {

namespace {

bool isWhitespace(UChar32 c) {
    return c >= 0 && u_isUWhiteSpace(c);
}

// The character-boundary iterator is costly to create; each thread keeps one and points it at
// new text as needed.
icu::BreakIterator* characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) created.reset();
        return created;
    }();
    return iterator.get();
}

// Calls visit(boundary) for each grapheme boundary after the start, in UTF-8 byte offsets,
// until visit returns false. Without ICU data it falls back to code points.
template <typename Visit>
void forEachCharacterEnd(std::string_view text, Visit visit) {
    const auto length = static_cast<std::int64_t>(text.size());
    icu::BreakIterator* iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    if (iterator != nullptr) {
        utext_openUTF8(&utext, text.data(), length, &status);
        if (U_SUCCESS(status)) iterator->setText(&utext, status);
    }
    if (iterator != nullptr && U_SUCCESS(status)) {
        iterator->first();
        for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE;
             end = iterator->next()) {
            if (!visit(static_cast<std::size_t>(end))) break;
        }
    } else {
        std::int64_t index = 0;
        while (index < length) {
            UChar32 c = 0;
            U8_NEXT(text.data(), index, length, c);
            if (!visit(static_cast<std::size_t>(index))) break;
        }
    }
    utext_close(&utext);
}

} // namespace

std::string_view trimmed(std::string_view text) {
    // One forward pass: the kept range runs from the first to the end of the last code point
    // that is not white space.
    const auto length = static_cast<std::int64_t>(text.size());
    std::int64_t index = 0;
    std::int64_t start = -1;
    std::int64_t end = 0;
    while (index < length) {
        const std::int64_t begin = index;
        UChar32 c = 0;
        U8_NEXT(text.data(), index, length, c);
        if (isWhitespace(c)) continue;
        if (start < 0) start = begin;
        end = index;
    }
    if (start < 0) return text.substr(0, 0);
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

bool containsWhitespace(std::string_view text) {
    const auto length = static_cast<std::int64_t>(text.size());
    std::int64_t index = 0;
    while (index < length) {
        UChar32 c = 0;
        U8_NEXT(text.data(), index, length, c);
        if (isWhitespace(c)) return true;
    }
    return false;
}

std::size_t utf16Length(std::string_view text) {
    const auto length = static_cast<std::int64_t>(text.size());
    std::int64_t index = 0;
    std::size_t units = 0;
    while (index < length) {
        UChar32 c = 0;
        U8_NEXT(text.data(), index, length, c);
        units += c > 0xFFFF ? 2 : 1;
    }
    return units;
}

std::size_t characterCount(std::string_view text, std::size_t limit) {
    std::size_t count = 0;
    forEachCharacterEnd(text, [&](std::size_t) {
        ++count;
        return count <= limit;
    });
    return count;
}

std::string_view characterPrefix(std::string_view text, std::size_t count) {
    if (count == 0) return text.substr(0, 0);
    std::size_t seen = 0;
    std::size_t cut = text.size();
    forEachCharacterEnd(text, [&](std::size_t end) {
        if (++seen < count) return true;
        cut = end;
        return false;
    });
    return text.substr(0, cut);
}

} // namespace trevlin::IssueReportText
