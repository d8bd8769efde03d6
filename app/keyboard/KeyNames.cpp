// Key names and typed text over the keyboard-layout port, using ICU for the Unicode work.
#include "keyboard/KeyNames.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace trevlin::KeyNames {

namespace {

// The platform reads a key's text into a buffer of four UTF-16 units; longer output (rare
// ligature keys) is cut there. The cut never splits a surrogate pair.
constexpr int maximumUnits = 4;

bool isUnprintable(UChar32 c) {
    return c <= 0x1F || c == 0x7F || (c >= 0xF700 && c <= 0xF8FF);
}

} // namespace

std::optional<std::string_view> specialName(VirtualKeyCode keyCode) {
    for (const SpecialName& entry : special) {
        if (entry.keyCode == keyCode) return entry.name;
    }
    return std::nullopt;
}

std::optional<std::string> printable(KeyboardLayout& layout, VirtualKeyCode keyCode, bool shift) {
    const std::optional<std::string> typed = layout.text(keyCode, shift);
    if (!typed || typed->empty()) return std::nullopt;

    // Bytes that are not UTF-8 become U+FFFD here.
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(*typed);
    if (text.length() > maximumUnits) {
        int32_t end = maximumUnits;
        if (U16_IS_LEAD(text.charAt(end - 1)) && U16_IS_TRAIL(text.charAt(end))) --end;
        text.truncate(end);
    }
    if (text.isEmpty() || isUnprintable(text.char32At(0))) return std::nullopt;

    std::string result;
    text.toUTF8String(result);
    return result;
}

std::string name(KeyboardLayout& layout, VirtualKeyCode keyCode) {
    if (auto special = specialName(keyCode)) return std::string(*special);
    if (auto typed = printable(layout, keyCode, false)) {
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(*typed);
        // Root-locale full case mapping, so "ß" names its key "SS" whatever the user's language.
        text.toUpper(icu::Locale::getRoot());
        std::string upper;
        text.toUTF8String(upper);
        return upper;
    }
    return "Key " + std::to_string(keyCode);
}

} // namespace trevlin::KeyNames
