// Case- and diacritic-insensitive search with ICU: both texts are folded into sequences of code
// points (decompose, drop non-spacing marks, case-fold), each folded code point remembering the
// bytes of the original character it came from, and the folded query is searched in the folded
// text.
#include "panel/TextMatch.h"

#include <cstdint>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <vector>

namespace trevlin {

namespace {

struct Folded {
    std::vector<UChar32> codePoints;
    std::vector<ByteRange> sources; // per folded code point: the original character's bytes
};

const icu::Normalizer2* decomposer() {
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        return U_SUCCESS(status) ? nfd : nullptr;
    }();
    return instance;
}

// Calls `emit` with each code point of c's canonical decomposition that is not a non-spacing
// mark.
template <typename Emit>
void decomposeWithoutMarks(UChar32 c, Emit&& emit) {
    icu::UnicodeString decomposition;
    const icu::Normalizer2* nfd = decomposer();
    if (!nfd || !nfd->getDecomposition(c, decomposition)) {
        if (u_charType(c) != U_NON_SPACING_MARK) emit(c);
        return;
    }
    for (int32_t i = 0; i < decomposition.length();) {
        const UChar32 d = decomposition.char32At(i);
        i += U16_LENGTH(d);
        if (u_charType(d) != U_NON_SPACING_MARK) emit(d);
    }
}

// Appends the folded form of one original character; answers whether it produced anything.
bool appendFolded(UChar32 c, ByteRange source, Folded& out) {
    if (c < 0x80) {
        // ASCII has no marks and folds to lower case: the common case, kept cheap.
        out.codePoints.push_back(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        out.sources.push_back(source);
        return true;
    }
    bool produced = false;
    decomposeWithoutMarks(c, [&](UChar32 d) {
        UChar unit[U16_MAX_LENGTH];
        int32_t length = 0;
        U16_APPEND_UNSAFE(unit, length, d);
        UChar folded[32];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t foldedLength =
            u_strFoldCase(folded, 32, unit, length, U_FOLD_CASE_DEFAULT, &status);
        if (U_FAILURE(status)) {
            out.codePoints.push_back(d);
            out.sources.push_back(source);
            produced = true;
            return;
        }
        // Folding can produce characters that decompose again (and marks to drop).
        for (int32_t i = 0; i < foldedLength;) {
            UChar32 f;
            U16_NEXT(folded, i, foldedLength, f);
            decomposeWithoutMarks(f, [&](UChar32 g) {
                out.codePoints.push_back(g);
                out.sources.push_back(source);
                produced = true;
            });
        }
    });
    return produced;
}

Folded fold(std::string_view text) {
    Folded out;
    out.codePoints.reserve(text.size());
    out.sources.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t begin = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) c = 0xFFFD;
        const ByteRange source{static_cast<std::size_t>(begin), static_cast<std::size_t>(i)};
        // A character that folds to nothing (a mark) belongs to the one before it.
        if (!appendFolded(c, source, out) && !out.sources.empty())
            out.sources.back().end = source.end;
    }
    return out;
}

} // namespace

std::optional<ByteRange> findIgnoringCaseAndDiacritics(std::string_view text,
                                                       std::string_view query) {
    if (query.empty() || text.empty()) return std::nullopt;
    // Text sizes are bounded by the byte-offset type ICU's macros use.
    if (text.size() > INT32_MAX || query.size() > INT32_MAX) return std::nullopt;
    const Folded needle = fold(query);
    if (needle.codePoints.empty()) return std::nullopt;
    const Folded haystack = fold(text);
    const std::size_t m = needle.codePoints.size();
    const std::size_t n = haystack.codePoints.size();
    for (std::size_t start = 0; start + m <= n; ++start) {
        std::size_t k = 0;
        while (k < m && haystack.codePoints[start + k] == needle.codePoints[k])
            ++k;
        if (k == m)
            return ByteRange{haystack.sources[start].begin, haystack.sources[start + m - 1].end};
    }
    return std::nullopt;
}

} // namespace trevlin
