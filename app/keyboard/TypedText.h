// Turning key presses into search text: the character a key adds to a Fast Search, and removing
// the last typed character.
#pragma once

#include "platform/Identifiers.h"
#include "platform/KeyboardLayout.h"

#include <optional>
#include <string>
#include <string_view>

namespace trevlin::TypedText {

/// The text the key types without Shift, when every character of it is a letter or a number;
/// otherwise absent. Taken without Shift so that a held Shift does not capitalise the first
/// character of a Fast Search.
std::optional<std::string> fastSearchCharacter(KeyboardLayout& layout, VirtualKeyCode keyCode);

/// Whether every user-perceived character of `text` is a letter or a number (Unicode general
/// categories L and N; combining marks may follow inside a character). False for empty text.
bool isLettersOrDigits(std::string_view text);

/// `text` without its last user-perceived character (a whole grapheme cluster); empty text stays
/// empty.
std::string droppingLastCharacter(std::string_view text);

} // namespace trevlin::TypedText
