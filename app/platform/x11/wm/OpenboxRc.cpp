// Finding, removing and putting back openbox keybind elements.
#include "platform/x11/wm/OpenboxRc.h"

#include <algorithm>
#include <cctype>

namespace trevlin::x11::OpenboxRc {

namespace {

struct Chord {
    bool alt = false, shift = false, control = false, super = false, other = false;
    std::string key;
};

// Splits the attribute on dashes from left to right. Every part before the last dash sets one
// modifier flag, and the last part becomes the key. For example, "S-A-Tab" sets shift and then
// alt, and leaves the key "Tab". No chord comes back when the key part is empty.
std::optional<Chord> parse(std::string_view attribute) {
    Chord chord;
    std::size_t start = 0;
    while (true) {
        const std::size_t dash = attribute.find('-', start);
        // The last part is the key; a key named "minus" is written out, so a trailing dash is
        // not a key here.
        if (dash == std::string_view::npos || dash + 1 == attribute.size()) {
            // With a trailing dash the rest of the attribute becomes the key, dash included. For
            // example, "C--" gives control with the key "-", and "A-" gives no modifier and the
            // key "A-".
            chord.key = std::string(attribute.substr(start));
            break;
        }
        const std::string_view part = attribute.substr(start, dash - start);
        // An unrecognised modifier sets `other`, and isChordOf rejects any chord that has it.
        if (part == "A" || part == "Mod1")
            chord.alt = true;
        else if (part == "S")
            chord.shift = true;
        else if (part == "C")
            chord.control = true;
        else if (part == "W" || part == "Mod4")
            chord.super = true;
        else
            chord.other = true;
        start = dash + 1;
    }
    if (chord.key.empty()) return std::nullopt;
    return chord;
}

// Compares ASCII letters without regard to case, so "tab" matches "Tab". The lengths are compared
// first, so std::equal never reads past the end of `name`.
bool keyIs(const std::string& key, std::string_view name) {
    return key.size() == name.size() &&
           std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The byte range of one keybind element within the rc text, and its key attribute. The key is
// empty when the element has none.
struct Element {
    std::size_t begin = 0; // '<' of the start tag
    std::size_t end = 0;   // one past the end of the element
    std::string key;
};

// Returns the quoted value of the first `name` that follows whitespace and is followed, after
// optional spaces, by '='. No entities are decoded. For example, `<keybind key = 'A-Tab'>` gives
// "A-Tab". The whitespace check stops "hotkey=" from matching "key". A match with no closing quote
// moves the search on rather than failing.
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        const bool boundary = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
        std::size_t p = at + name.size();
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p])))
            ++p;
        if (boundary && p < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p])))
                ++p;
            if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
                const char quote = tag[p];
                const std::size_t close = tag.find(quote, p + 1);
                if (close != std::string_view::npos)
                    return std::string(tag.substr(p + 1, close - p - 1));
            }
        }
        // The next search starts past this occurrence, so each place in the tag is tried once.
        at += name.size();
    }
    return std::nullopt;
}

// The top-level keybind elements inside the keyboard section, skipping comments and CDATA.
std::vector<Element> topLevelKeybinds(std::string_view rc) {
    // Walks from one '<' to the next. `depth` counts keybinds nested in a keybind, so only the
    // outermost one becomes an Element, and `open` holds it until its closing tag.
    std::vector<Element> found;
    bool inKeyboard = false;
    int depth = 0;
    std::optional<Element> open;
    std::size_t p = 0;
    while ((p = rc.find('<', p)) != std::string_view::npos) {
        // A commented-out keybind is skipped whole. A comment that never ends stops the scan, so
        // elements after it are not reported.
        if (rc.compare(p, 4, "<!--") == 0) {
            const std::size_t close = rc.find("-->", p + 4);
            if (close == std::string_view::npos) break;
            p = close + 3;
            continue;
        }
        if (rc.compare(p, 9, "<![CDATA[") == 0) {
            const std::size_t close = rc.find("]]>", p + 9);
            if (close == std::string_view::npos) break;
            p = close + 3;
            continue;
        }
        const std::size_t close = rc.find('>', p);
        if (close == std::string_view::npos) break;
        // The tag runs from '<' up to and including the first '>' after it.
        const std::string_view tag = rc.substr(p, close - p + 1);
        // Matches the prefix and name only when they are followed by '>', '/' or whitespace, so
        // "<keyboardX" and "<keybinding" do not match.
        const auto nameIs = [&](std::string_view prefix, std::string_view name) {
            if (tag.compare(0, prefix.size(), prefix) != 0) return false;
            const std::size_t after = prefix.size();
            if (tag.compare(after, name.size(), name) != 0) return false;
            const char next = tag[after + name.size()];
            return next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next));
        };
        // For example, `<keybind key="A-Tab"/>` has '/' just before its '>'.
        const bool selfClosing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
        if (nameIs("<", "keyboard")) {
            // A self-closing keyboard element has no content, so the scan stays outside it.
            inKeyboard = !selfClosing;
        } else if (nameIs("</", "keyboard")) {
            inKeyboard = false;
        } else if (inKeyboard && nameIs("<", "keybind")) {
            if (depth == 0) {
                Element e;
                e.begin = p;
                e.key = attribute(tag, "key").value_or("");
                if (selfClosing) {
                    e.end = close + 1;
                    found.push_back(e);
                } else {
                    open = e;
                }
            }
            // A self-closing keybind opens nothing, so the depth stays as it was.
            if (!selfClosing) ++depth;
        } else if (inKeyboard && nameIs("</", "keybind")) {
            // Only the closing tag that brings the depth back to zero finishes the element. Its
            // end is one past that tag's '>'.
            if (depth > 0 && --depth == 0 && open) {
                open->end = close + 1;
                found.push_back(*open);
                open.reset();
            }
        }
        p = close + 1;
    }
    return found;
}

// The element with the indentation before it and the line end after it, when it has its lines
// to itself; just the element otherwise.
std::pair<std::size_t, std::size_t> withItsLines(std::string_view rc, const Element& e) {
    // Widens the range over spaces and tabs on both sides. For example, "  <keybind/>\r\n" on a
    // line of its own is taken from the indentation through the "\n". An element that shares its
    // line with other text is cut alone, and the text around it stays.
    std::size_t begin = e.begin;
    while (begin > 0 && (rc[begin - 1] == ' ' || rc[begin - 1] == '\t'))
        --begin;
    std::size_t end = e.end;
    while (end < rc.size() && (rc[end] == ' ' || rc[end] == '\t'))
        ++end;
    const bool ownLine = begin == 0 || rc[begin - 1] == '\n';
    // A CRLF line end goes with the element too.
    if (ownLine && end < rc.size() && rc[end] == '\r') ++end;
    if (ownLine && end < rc.size() && rc[end] == '\n') return {begin, end + 1};
    // The element ends the file, with no line end after it.
    if (ownLine && end == rc.size()) return {begin, end};
    return {e.begin, e.end};
}

// Tries every occurrence of `needle` and keeps the one whose start is closest to `around`. A tie
// keeps the earlier one, because the test is strictly less. For example, with `around` at 100 and
// occurrences at 90 and 110, it returns 90. It returns npos when there is none.
std::size_t nearest(std::string_view rc, std::string_view needle, std::size_t around) {
    std::size_t best = std::string_view::npos;
    std::size_t bestDistance = std::string_view::npos;
    for (std::size_t at = rc.find(needle); at != std::string_view::npos;
         at = rc.find(needle, at + 1)) {
        const std::size_t distance = at > around ? at - around : around - at;
        if (distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    return best;
}

// The text around a removal may itself have changed since (another binding taken out or put
// back, the user's edits), so it is looked for in whole lines: the longest part next to the
// removal that is still there.
std::vector<std::string_view> leadingLines(std::string_view text) {
    // Returns the prefixes of `text` that end at line boundaries, longest first. For example,
    // "a\nb\nc" gives "a\nb\nc", then "a\nb\n", then "a\n". Prefixes made only of whitespace are
    // left out, so `nearest` never searches for a blank.
    std::vector<std::string_view> parts;
    for (std::size_t end = text.size(); end > 0;) {
        const std::string_view part = text.substr(0, end);
        if (part.find_first_not_of(" \t\r\n") != std::string_view::npos) parts.push_back(part);
        // `end - 2` would wrap around below 2.
        if (end < 2) break;
        const std::size_t newline = text.rfind('\n', end - 2);
        if (newline == std::string_view::npos) break;
        end = newline + 1;
    }
    return parts;
}

// Returns the suffixes that start after each line end, longest first. For example, "a\nb\nc" gives
// "a\nb\nc", then "b\nc", then "c", leaving out blank ones.
std::vector<std::string_view> trailingLines(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start < text.size();) {
        const std::string_view part = text.substr(start);
        if (part.find_first_not_of(" \t\r\n") != std::string_view::npos) parts.push_back(part);
        const std::size_t newline = text.find('\n', start);
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    return parts;
}

} // namespace

bool isChordOf(std::string_view keyAttribute, SymbolicHotKeyId hotkey) {
    const std::optional<Chord> chord = parse(keyAttribute);
    // Each hotkey needs alt and excludes control, super and unrecognised modifiers. Only shift and
    // the key tell the hotkeys apart.
    if (!chord || !chord->alt || chord->control || chord->super || chord->other) return false;
    switch (hotkey) {
    case 1:
        return !chord->shift && keyIs(chord->key, "Tab");
    case 2:
        // Shift+Tab may be written with either keysym. For example, "Mod1-S-ISO_Left_Tab" counts
        // for hotkey 2.
        return chord->shift && (keyIs(chord->key, "Tab") || keyIs(chord->key, "ISO_Left_Tab"));
    case 6:
        return !chord->shift && (keyIs(chord->key, "grave") || keyIs(chord->key, "asciitilde"));
    default:
        return false;
    }
}

bool binds(std::string_view rc, SymbolicHotKeyId hotkey) {
    for (const Element& e : topLevelKeybinds(rc))
        if (isChordOf(e.key, hotkey)) return true;
    return false;
}

// Parses the text again after each erase, because the erase moves every later offset. Each pass
// removes one match, so the loop ends. The anchors are copied before the erase. For example, with
// `begin` at 50, `before` holds all 50 preceding bytes, since `anchorLength` is larger.
std::vector<Removal> remove(std::string& rc, SymbolicHotKeyId hotkey) {
    std::vector<Removal> removals;
    while (true) {
        const std::vector<Element> elements = topLevelKeybinds(rc);
        const auto match = std::find_if(elements.begin(), elements.end(),
                                        [&](const Element& e) { return isChordOf(e.key, hotkey); });
        if (match == elements.end()) break;
        const auto [begin, end] = withItsLines(rc, *match);
        Removal r;
        r.text = rc.substr(begin, end - begin);
        // Once the erase is done, this is where the bytes that followed the removal now start.
        r.offset = begin;
        const std::size_t beforeStart = begin > anchorLength ? begin - anchorLength : 0;
        r.before = rc.substr(beforeStart, begin - beforeStart);
        r.after = rc.substr(end, anchorLength);
        rc.erase(begin, end - begin);
        removals.push_back(std::move(r));
    }
    return removals;
}

bool reinsert(std::string& rc, const Removal& removal) {
    if (removal.text.empty()) return false;
    // Put back already (a restore that was interrupted before it could be recorded).
    if (rc.find(removal.text) != std::string::npos) return false;

    const std::size_t at = removal.offset;
    // Checking `before.size()` first keeps the subtraction from going below zero.
    const bool beforeMatches =
        at <= rc.size() && at >= removal.before.size() &&
        rc.compare(at - removal.before.size(), removal.before.size(), removal.before) == 0;
    // Near the end of the file, compare sees fewer bytes than `after` holds. The match then fails,
    // and the anchor search below takes over.
    const bool afterMatches =
        at <= rc.size() && rc.compare(at, removal.after.size(), removal.after) == 0;
    std::size_t position = std::string::npos;
    // Both anchors are intact, so nothing near the offset has changed and the bytes go back
    // exactly where they were.
    if (beforeMatches && afterMatches) {
        position = at;
    } else {
        // Before what used to follow it, else after what used to precede it.
        for (std::string_view part : leadingLines(removal.after))
            if ((position = nearest(rc, part, at)) != std::string::npos) break;
        if (position == std::string::npos) {
            for (std::string_view part : trailingLines(removal.before)) {
                const std::size_t found = nearest(rc, part, at);
                if (found != std::string::npos) {
                    // The insertion point is just after the preceding text that was found.
                    position = found + part.size();
                    break;
                }
            }
        }
    }
    if (position == std::string::npos) {
        // As a last resort the text goes on the line after the opening tag of `<keyboard`. With no
        // such tag the file stays as it is.
        const std::size_t keyboard = rc.find("<keyboard");
        if (keyboard == std::string::npos) return false;
        const std::size_t tagEnd = rc.find('>', keyboard);
        if (tagEnd == std::string::npos) return false;
        const std::size_t lineEnd = rc.find('\n', tagEnd);
        position = lineEnd == std::string::npos ? tagEnd + 1 : lineEnd + 1;
    }
    rc.insert(position, removal.text);
    return true;
}

} // namespace trevlin::x11::OpenboxRc
