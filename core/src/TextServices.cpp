// Unicode text services on top of ICU: grapheme breaking and the root-locale case mapping.
#include "trevlin/TextServices.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace trevlin::TextServices {

namespace {

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ICU takes lengths as 32-bit integers; larger texts are left to the callers' fallbacks.
bool fitsICU(std::string_view text) {
    return text.size() <= static_cast<std::size_t>(INT32_MAX);
}

bool isBlank(UChar32 c) {
    return c == '\t' || (c >= 0 && u_charType(c) == U_SPACE_SEPARATOR);
}

// Creating a character break iterator loads and instantiates ICU's rules, which costs far more
// than breaking a short query; each thread keeps one and only swaps the text it looks at.
icu::BreakIterator* characterBreaker() {
    thread_local std::unique_ptr<icu::BreakIterator> breaker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    return breaker.get();
}

} // namespace

std::size_t characterCount(std::string_view text) {
    if (isASCII(text)) {
        // In ASCII only CR LF forms a cluster of more than one code point.
        std::size_t count = text.size();
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i - 1] == '\r' && text[i] == '\n') --count;
        }
        return count;
    }
    icu::BreakIterator* breaker = characterBreaker();
    if (breaker == nullptr || !fitsICU(text)) {
        // Without ICU's data, code points are the closest honest approximation.
        std::size_t count = 0;
        for (std::size_t i = 0; i < text.size();) {
            UChar32 c;
            U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, text.size(), c);
            (void)c;
            ++count;
        }
        return count;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
    breaker->setText(&utext, status);
    std::size_t count = 0;
    if (U_SUCCESS(status)) {
        breaker->first();
        while (breaker->next() != icu::BreakIterator::DONE)
            ++count;
    }
    // The iterator keeps its own shallow clone; it is not read again before the next setText.
    utext_close(&utext);
    return count;
}

std::string_view trimmed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const std::size_t length = text.size();
    std::size_t i = 0;
    // Skip leading blanks.
    while (i < length) {
        UChar32 c;
        std::size_t next = i;
        U8_NEXT(bytes, next, length, c);
        if (!isBlank(c)) break;
        i = next;
    }
    const std::size_t begin = i;
    // The end is the end of the last character that is not blank.
    std::size_t end = begin;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (!isBlank(c)) end = i;
    }
    return text.substr(begin, end - begin);
}

std::string lowercased(std::string_view text) {
    if (isASCII(text)) {
        std::string result(text);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return result;
    }
    if (!fitsICU(text)) return std::string(text);
    std::string result;
    icu::StringByteSink<std::string> sink(&result, static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    // "" names the root locale: the mapping must not depend on the user's language, or a text
    // typed under a Turkish locale would remember its choice under a different key.
    icu::CaseMap::utf8ToLower("", 0,
                              icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                              sink, nullptr, status);
    if (U_FAILURE(status)) return std::string(text);
    return result;
}

} // namespace trevlin::TextServices
