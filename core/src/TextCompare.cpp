// Canonical-equivalence comparison of UTF-8 texts through ICU's normalizer.
#include "trevlin/TextCompare.h"

#include <functional>
#include <optional>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace trevlin {

namespace {

bool isAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The normalized form of well-formed UTF-8 text, or nullopt when ICU cannot give one (which
// only happens when its data is missing; callers then fall back to the bytes).
std::optional<std::string> normalized(std::string_view text, bool decompose) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = decompose ? icu::Normalizer2::getNFDInstance(status)
                                                   : icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || normalizer == nullptr) return std::nullopt;
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString result = normalizer->normalize(source, status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    result.toUTF8String(out);
    return out;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    if (static_cast<std::size_t>(length) != text.size()) return false; // longer than ICU handles
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // ASCII text is its own normal form, so differing ASCII bytes never become equal.
    if (isAscii(a) && isAscii(b)) return false;
    if (!isValidUtf8(a) || !isValidUtf8(b)) return false;
    auto na = normalized(a, /*decompose=*/true);
    auto nb = normalized(b, /*decompose=*/true);
    if (!na || !nb) return false;
    return *na == *nb;
}

std::string canonicalForm(std::string_view text) {
    if (isAscii(text) || !isValidUtf8(text)) return std::string(text);
    auto composed = normalized(text, /*decompose=*/false);
    return composed ? *composed : std::string(text);
}

std::size_t canonicalHash(std::string_view text) {
    if (isAscii(text)) return std::hash<std::string_view>{}(text);
    return std::hash<std::string>{}(canonicalForm(text));
}

} // namespace trevlin
