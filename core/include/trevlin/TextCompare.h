// Comparison of UTF-8 texts under Unicode canonical equivalence, so that a title typed or
// reported in composed form ("é" as U+00E9) equals the same title in decomposed form ("e" +
// U+0301). Used wherever remembered names and titles are matched against live ones.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trevlin {

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// True when `a` and `b` are canonically equivalent: byte-equal, or both well-formed UTF-8 with
// the same canonical decomposition (NFD). Texts that are not well-formed UTF-8 equal only
// byte-equal texts, so no two different byte strings collapse onto one replacement character.
bool canonicallyEqual(std::string_view a, std::string_view b);

// A representative of the text's equivalence class under canonicallyEqual: the NFC form of
// well-formed UTF-8, the bytes unchanged otherwise. canonicallyEqual(a, b) exactly when
// canonicalForm(a) == canonicalForm(b); use it as a map key or to hash.
std::string canonicalForm(std::string_view text);

// A hash consistent with canonicallyEqual (the hash of canonicalForm, without building it for
// ASCII text).
std::size_t canonicalHash(std::string_view text);

} // namespace trevlin
