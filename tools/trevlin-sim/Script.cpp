// Script parsing: words, quotes, and a check of each verb's arguments before anything runs.
#include "Script.h"

#include <map>

namespace trevlin::simtool {

namespace {

// Bounds on the number of words after the verb.
struct Arity {
    std::size_t minimum;
    std::size_t maximum; // SIZE_MAX: any
};

// Built once on first use. The transparent comparator lets lookups use a string_view without
// building a std::string. "window Safari" has 1 word, below the minimum of 2, and is rejected;
// "reopen" takes no words at all.
const std::map<std::string, Arity, std::less<>>& verbs() {
    constexpr std::size_t any = SIZE_MAX;
    static const std::map<std::string, Arity, std::less<>> table{
        {"launch", {1, 1}},  {"window", {2, any}}, {"focus", {2, any}},     {"minimize", {2, any}},
        {"close", {2, any}}, {"hide", {1, 1}},     {"unhide", {1, 1}},      {"activate", {1, 1}},
        {"quit", {1, 1}},    {"hold", {1, 1}},     {"release", {1, 1}},     {"press", {1, 1}},
        {"type", {1, any}},  {"wait", {1, 1}},     {"print", {1, 1}},       {"echo", {0, any}},
        {"menu", {1, 1}},    {"trust", {1, 1}},    {"disable-tap", {1, 1}}, {"reopen", {0, 0}},
        {"set", {2, 2}},     {"space", {1, 1}},
    };
    return table;
}

// Splits a line into words; a double-quoted word keeps its spaces. False for an open quote.
bool splitWords(std::string_view line, std::vector<std::string>& words) {
    // Spaces and tabs separate words. A quote opens a quoted word only at the start of a word:
    // ab"c is the single word ab"c. After a closing quote the next character begins a new word, so
    // "a"b gives a and b, and "" gives one empty word.
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            // An opening quote with no closing quote on the same line fails the whole line.
            if (close == std::string_view::npos) return false;
            word = std::string(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return true;
}

} // namespace

// Joins with single spaces, so runs of spaces between unquoted words collapse, while spaces inside
// a quoted word stay. An index at or past the end gives an empty string.
std::string ScriptCommand::rest(std::size_t index) const {
    std::string text;
    for (std::size_t i = index; i < words.size(); ++i) {
        if (i > index) text += ' ';
        text += words[i];
    }
    return text;
}

std::variant<std::vector<ScriptCommand>, ScriptError> parseScript(std::string_view text) {
    std::vector<ScriptCommand> commands;
    // Line numbers are 1-based and count every line, including blank and comment lines, so errors
    // point at the line in the file.
    int lineNumber = 0;
    std::size_t start = 0;
    // Text ending in a newline makes one last empty line, which is skipped as blank; empty text is
    // one blank line, giving no commands.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // One trailing carriage return is dropped, so CRLF scripts parse.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto first = line.find_first_not_of(" \t");
        // A line is a comment only when "#" is its first non-blank character; a "#" later on is
        // part of a word.
        if (first == std::string_view::npos || line[first] == '#') {
            if (end == text.size()) break;
            continue;
        }
        std::vector<std::string> words;
        // On a non-blank line a successful split yields at least one word, so words.front()
        // exists. A quoted first word becomes the verb with its quotes removed.
        if (!splitWords(line, words)) return ScriptError{lineNumber, "unclosed quote"};
        ScriptCommand command{lineNumber, words.front(), {words.begin() + 1, words.end()}};
        const auto verb = verbs().find(command.verb);
        if (verb == verbs().end())
            return ScriptError{lineNumber, "unknown command '" + command.verb + "'"};
        const std::size_t count = command.words.size();
        // A maximum of SIZE_MAX places no upper limit.
        if (count < verb->second.minimum || count > verb->second.maximum)
            return ScriptError{lineNumber, "wrong number of words for '" + command.verb + "'"};
        // Parsing stops at the first bad line, and no commands are returned with an error.
        commands.push_back(std::move(command));
        if (end == text.size()) break;
    }
    return commands;
}

std::string_view scriptReference() {
    // Only printed; parseScript accepts exactly the verbs in verbs(), whatever this text lists.
    return R"(Script commands (one per line; "quoted words" may hold spaces; # starts a comment):
  launch APP                 start an app
  window APP TITLE...        the app opens a window, which comes to the front
  focus APP TITLE...         click a window
  minimize APP TITLE...      minimize a window
  close APP TITLE...         close a window
  hide APP | unhide APP | activate APP | quit APP
  space N                    show Space N on the main display
  hold KEY | release KEY     command, shift, option, control (rcommand, rshift, roption,
                             rcontrol for the right-hand keys), fn
  press KEY                  tab, grave, escape, return, space, delete, up, down, left, right,
                             or one character (a, 1, comma, period, ...)
  type TEXT...               type text on the U.S. layout
  wait SECONDS               let real time pass (the panel shows 0.15 s after a switcher opens)
  print WHAT                 panel, front, hotkeys, status, menu, journal, log
  menu ACTION                about, updates, report, preferences, pause, quit
  set KEY true|false         write a Boolean preference (e.g. showMenuBarIcon)
  trust yes|no               grant or withdraw the Accessibility permission
  disable-tap timeout|input  the window server switches the keyboard tap off
  reopen                     the app is opened again while it runs
  echo TEXT...               print a line
)";
}

std::string_view demoScript() {
    // Each line uses a verb from verbs() with a word count in range, so this script parses.
    return R"(echo == A few apps and windows
launch Safari
window Safari "GitHub - trevlin"
window Safari "Release notes"
launch Mail
window Mail Inbox
launch Terminal
window Terminal "~/src/trevlin"
launch Notes
window Notes "Shopping list"
wait 0.3
print front
print hotkeys
echo
echo == Command-Tab, held: the panel lists windows, most recent first
hold command
press tab
wait 0.3
print panel
echo == Tab again steps down
press tab
print panel
release command
wait 0.1
print front
echo
echo == Command-Tab, then type "inbx" (one typo forgiven) and release
hold command
press tab
wait 0.2
type inbx
wait 0.1
print panel
release command
wait 0.1
print front
echo
echo == Command-Shift-Tab walks backwards
hold command
hold shift
press tab
release shift
wait 0.2
print panel
release command
wait 0.1
print front
echo
echo == Pause Keyboard Shortcuts hands Command-Tab back to the system
menu pause
print hotkeys
print menu
menu pause
print hotkeys
echo
echo == The keyboard tap keeps timing out: Command-Tab goes back to the system meanwhile
disable-tap timeout
disable-tap timeout
disable-tap timeout
disable-tap timeout
disable-tap timeout
disable-tap timeout
print status
print hotkeys
echo == ...and once the back-off has passed, the health check recreates it
wait 4.5
print status
print hotkeys
)";
}

} // namespace trevlin::simtool
