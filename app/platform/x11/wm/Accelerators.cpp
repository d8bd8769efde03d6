// Accelerator chords and GSettings string lists, as text.
#include "platform/x11/wm/Accelerators.h"

#include <algorithm>
#include <cctype>

namespace trevlin::x11::Accelerators {

namespace {

// Compares byte by byte with `tolower`; the cast to unsigned char keeps bytes above 127 valid
// arguments.
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// `other` records any bracketed name that is not a known modifier (such as <Hyper>), so such a
// chord matches no system hotkey.
struct Chord {
    bool alt = false, shift = false, control = false, super = false, other = false;
    std::string_view key;
};

// Eats the leading <Name> groups and keeps the rest as the key: "<Shift><Alt>Tab" gives shift, alt
// and key "Tab". An unclosed '<' or a chord with no key ("<Alt>") gives empty.
std::optional<Chord> parse(std::string_view text) {
    Chord chord;
    while (!text.empty() && text.front() == '<') {
        const std::size_t close = text.find('>');
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view name = text.substr(1, close - 1);
        if (equalNoCase(name, "Alt") || equalNoCase(name, "Mod1"))
            chord.alt = true;
        else if (equalNoCase(name, "Shift"))
            chord.shift = true;
        else if (equalNoCase(name, "Control") || equalNoCase(name, "Ctrl") ||
                 equalNoCase(name, "Primary"))
            chord.control = true;
        else if (equalNoCase(name, "Super") || equalNoCase(name, "Mod4"))
            chord.super = true;
        else
            chord.other = true;
        text.remove_prefix(close + 1);
    }
    if (text.empty()) return std::nullopt;
    chord.key = text;
    return chord;
}

} // namespace

// Alt is required; Control, Super or an unknown modifier rules a chord out, and Shift decides per
// hotkey. "<Mod1>tab" is hotkey 1 because names compare without case.
bool isChordOf(std::string_view accelerator, SymbolicHotKeyId hotkey) {
    const std::optional<Chord> c = parse(accelerator);
    if (!c || !c->alt || c->control || c->super || c->other) return false;
    const auto keyIs = [&](std::string_view name) { return equalNoCase(c->key, name); };
    switch (hotkey) {
    case 1:
        return !c->shift && keyIs("Tab");
    case 2:
        // ISO_Left_Tab is what Shift-Tab types, with or without the Shift written.
        return (c->shift && keyIs("Tab")) || keyIs("ISO_Left_Tab");
    case 6:
        // The key above Tab is named grave, Above_Tab or dead_grave, depending on the layout.
        return !c->shift && (keyIs("grave") || keyIs("Above_Tab") || keyIs("dead_grave"));
    default:
        return false;
    }
}

// Accepts an optional "@as" prefix and items in single or double quotes, separated by commas;
// anything after the closing bracket except space makes the whole text invalid. "@as ['<Alt>Tab',
// \"x\"]" gives the two strings.
std::optional<std::vector<std::string>> parseStringList(std::string_view text) {
    const auto skipSpace = [&] {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
    };
    skipSpace();
    if (text.starts_with("@as")) text.remove_prefix(3);
    skipSpace();
    if (text.empty() || text.front() != '[') return std::nullopt;
    text.remove_prefix(1);
    std::vector<std::string> list;
    skipSpace();
    // The empty list is handled here because the loop below needs at least one quoted item; "[ ]"
    // is a valid empty list.
    if (!text.empty() && text.front() == ']') {
        text.remove_prefix(1);
        skipSpace();
        return text.empty() ? std::optional(list) : std::nullopt;
    }
    for (;;) {
        skipSpace();
        if (text.empty() || (text.front() != '\'' && text.front() != '"')) return std::nullopt;
        const char quote = text.front();
        text.remove_prefix(1);
        std::string item;
        for (;;) {
            if (text.empty()) return std::nullopt;
            const char ch = text.front();
            text.remove_prefix(1);
            if (ch == quote) break;
            // A backslash keeps the next character as it is, so "\\n" gives "n", not a newline; a
            // backslash at the end of the text makes it invalid.
            if (ch == '\\') {
                if (text.empty()) return std::nullopt;
                item.push_back(text.front());
                text.remove_prefix(1);
                continue;
            }
            item.push_back(ch);
        }
        list.push_back(std::move(item));
        skipSpace();
        // After an item only ']' or ',' may follow; "['a',]" fails on the next pass, which
        // requires a quote.
        if (text.empty()) return std::nullopt;
        const char next = text.front();
        text.remove_prefix(1);
        if (next == ']') break;
        if (next != ',') return std::nullopt;
    }
    skipSpace();
    return text.empty() ? std::optional(list) : std::nullopt;
}

std::string printStringList(const std::vector<std::string>& list) {
    if (list.empty()) return "@as []";
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ", ";
        out += '\'';
        for (char ch : list[i]) {
            if (ch == '\'' || ch == '\\') out += '\\';
            out += ch;
        }
        out += '\'';
    }
    return out + "]";
}

} // namespace trevlin::x11::Accelerators
