// HotKeyRecovery: bringing back system hotkeys that a dead Trevlin left disabled, at the next
// launch, from the watchdog process, or by hand from the command line. Stateless; the window
// server and the process table come in as callbacks.
#pragma once

#include "trevlin/HotKeyJournal.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevlin::HotKeyRecovery {

using SetEnabled = std::function<void(std::int32_t hotKey, bool enabled)>;
using IsAlive = std::function<bool(std::int32_t pid)>;
using Sleep = std::function<void()>;

enum class WatchdogDecision { wait, exit, restore };

// At start-up: a journal left by another process means that process died holding the keys, so
// they are enabled in the order stored and the journal removed. Whether that process still runs
// does not matter: only one instance handles the keys at a time.
void recoverAtLaunch(const HotKeyJournal& journal, std::int32_t currentPID,
                     const SetEnabled& setEnabled);

// `exit` once the journal is cleared or belongs to another process, `wait` while the watched
// process lives, `restore` when it has died holding keys.
WatchdogDecision watchdogDecision(const HotKeyJournal::Entry& entry, std::int32_t watchedPID,
                                  bool isAlive);

// The watchdog's loop: read the journal, ask whether the watched process lives, and either
// return, sleep and look again, or restore the journaled keys, clear the journal and return.
void runWatchdog(const HotKeyJournal& journal, std::int32_t watchedPID, const IsAlive& isAlive,
                 const Sleep& sleep, const SetEnabled& setEnabled);

// Enables every hotkey Trevlin ever touches (1, 2, 6 in that order), journal or not.
void restoreAll(const SetEnabled& setEnabled);

// The process identifier after "--watchdog": decimal, 32-bit signed, with an optional leading
// "+" or "-"; nothing for an empty text, any other character or a value out of range.
std::optional<std::int32_t> parseProcessIdentifier(std::string_view text);

// What the program file was started to do, decided from its arguments (program name excluded).
struct CommandLineMode {
    enum class Kind {
        application,      // no mode argument: start the application
        restoreShortcuts, // "--restore-shortcuts" anywhere: enable 1, 2, 6 and exit
        watchdog,         // "--watchdog": watch the process named by the next argument
    };
    Kind kind = Kind::application;
    // For `watchdog`: the argument after the first "--watchdog" when it is a valid identifier;
    // nothing when it is missing or invalid, and the watchdog then exits at once.
    std::optional<std::int32_t> watchedPID;

    friend bool operator==(const CommandLineMode&, const CommandLineMode&) = default;
};

CommandLineMode commandLineMode(const std::vector<std::string>& arguments);

} // namespace trevlin::HotKeyRecovery
