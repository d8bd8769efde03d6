// The scripted sessions of trevlin-sim: one command per line, words separated by spaces, a word
// in double quotes may hold spaces, "#" starts a comment line.
//
//   launch Safari                  an app starts
//   window Safari GitHub           it opens a window, which comes to the front
//   hold command / release command a modifier key goes down or up
//   press tab                      a key is pressed and released with the modifiers held
//   type term                      keys that type the text
//   wait 0.2                       real time passes
//   print panel | front | hotkeys | status | menu | journal | log
//
// The full list is in `usage()`.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace trevlin::simtool {

struct ScriptCommand {
    int line = 0;
    std::string verb;
    std::vector<std::string> words; // after the verb

    /// The words from `index` on, joined by single spaces (a window title, typed text).
    std::string rest(std::size_t index) const;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

/// The commands of a script, or the first line that is not one.
std::variant<std::vector<ScriptCommand>, ScriptError> parseScript(std::string_view text);

/// The command reference printed by --help.
std::string_view scriptReference();

/// The session shown by --demo.
std::string_view demoScript();

} // namespace trevlin::simtool
