// Typed-text helpers over ICU's character properties and grapheme breaks.
#include "keyboard/TypedText.h"

#include "keyboard/KeyNames.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace trevlin::TypedText {

namespace {

// Tests the general-category mask for any L or N category, so precomposed "é" and non-Latin digits
// both pass.
bool isLetterOrNumber(UChar32 c) {
    const std::int32_t mask = U_GET_GC_MASK(c);
    return (mask & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool isMark(UChar32 c) {
    return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

} // namespace

// A key that types punctuation, for example ".", yields absent, and so does a key that types
// nothing printable.
std::optional<std::string> fastSearchCharacter(KeyboardLayout& layout, VirtualKeyCode keyCode) {
    auto typed = KeyNames::printable(layout, keyCode, false);
    if (!typed || !isLettersOrDigits(*typed)) return std::nullopt;
    return typed;
}

bool isLettersOrDigits(std::string_view text) {
    if (text.empty()) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    bool first = true;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT sets a negative code point on a malformed sequence, and that rejects the whole
        // text.
        if (c < 0) return false; // ill-formed UTF-8
        // A mark only continues the character before it (a decomposed accented letter).
        if (isLetterOrNumber(c) || (!first && isMark(c))) {
            first = false;
            continue;
        }
        return false;
    }
    // Text that begins with a combining mark fails, because `first` is still true when the mark is
    // read.
    return true;
}

std::string droppingLastCharacter(std::string_view text) {
    if (text.empty()) return {};
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::int32_t cut = 0;
    if (U_SUCCESS(status) && breaks) {
        breaks->setText(unicode);
        // `preceding(length)` is the start of the last grapheme cluster. For example, decomposed
        // "abé" is four units (a, b, e, U+0301), so preceding(4) is 2 and the result is "ab". DONE
        // means no earlier boundary, so cut 0 leaves empty text.
        cut = breaks->preceding(unicode.length());
        if (cut == icu::BreakIterator::DONE) cut = 0;
    } else {
        // Without the break rules, drop one code point.
        cut = unicode.moveIndex32(unicode.length(), -1);
    }
    std::string result;
    unicode.tempSubString(0, cut).toUTF8String(result);
    return result;
}

} // namespace trevlin::TypedText
