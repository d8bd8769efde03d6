// Recovery of system hotkeys left disabled: at launch, by the watchdog, and by hand.
#include "trevlin/HotKeyRecovery.h"

#include "trevlin/SymbolicHotKey.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

namespace trevlin::HotKeyRecovery {

namespace {

// With no callback nothing is turned on.
void enableAll(const std::vector<std::int32_t>& keys, const SetEnabled& setEnabled) {
    if (!setEnabled) return;
    for (const std::int32_t key : keys)
        setEnabled(key, true);
}

} // namespace

void recoverAtLaunch(const HotKeyJournal& journal, std::int32_t currentPID,
                     const SetEnabled& setEnabled) {
    const HotKeyJournal::Entry entry = journal.read();
    // A journal owned by this process is its own and is left alone; any other owner is taken to be
    // gone, so its keys go back on and the file is removed.
    if (entry.keys.empty() || entry.ownerPID == currentPID) return;
    enableAll(entry.keys, setEnabled);
    journal.clear();
}

WatchdogDecision watchdogDecision(const HotKeyJournal::Entry& entry, std::int32_t watchedPID,
                                  bool isAlive) {
    // No keys, or a different owner, means nothing is left to guard, so the watchdog stops;
    // otherwise a live owner means wait and a dead one means restore.
    if (entry.keys.empty() || entry.ownerPID != watchedPID) return WatchdogDecision::exit;
    return isAlive ? WatchdogDecision::wait : WatchdogDecision::restore;
}

void runWatchdog(const HotKeyJournal& journal, std::int32_t watchedPID, const IsAlive& isAlive,
                 const Sleep& sleep, const SetEnabled& setEnabled) {
    for (;;) {
        const HotKeyJournal::Entry entry = journal.read();
        // Without an alive check the process counts as dead, so a matching journal is restored on
        // the first pass.
        const bool alive = isAlive ? isAlive(watchedPID) : false;
        switch (watchdogDecision(entry, watchedPID, alive)) {
        case WatchdogDecision::exit:
            return;
        case WatchdogDecision::wait:
            // The journal is read afresh on each pass; without a sleep callback the next pass
            // follows at once.
            if (sleep) sleep();
            break;
        case WatchdogDecision::restore:
            enableAll(entry.keys, setEnabled);
            journal.clear();
            return;
        }
    }
}

void restoreAll(const SetEnabled& setEnabled) {
    if (!setEnabled) return;
    for (const SymbolicHotKey hotKey : allSymbolicHotKeys)
        setEnabled(rawValue(hotKey), true);
}

std::optional<std::int32_t> parseProcessIdentifier(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Only digits may follow the sign: a number followed by anything else is refused as a whole
    // rather than read as its prefix.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (const char c : text) {
        magnitude = magnitude * 10 + (c - '0');
        // The cap of 2^31 lets "-2147483648" through while "2147483648" is refused below; stopping
        // at the first digit past it keeps the int64 from overflowing.
        if (magnitude > std::int64_t{1} << 31) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

CommandLineMode commandLineMode(const std::vector<std::string>& arguments) {
    // --restore-shortcuts wins wherever it appears, even beside --watchdog.
    if (std::find(arguments.begin(), arguments.end(), "--restore-shortcuts") != arguments.end())
        return {CommandLineMode::Kind::restoreShortcuts, std::nullopt};
    const auto watchdog = std::find(arguments.begin(), arguments.end(), "--watchdog");
    if (watchdog == arguments.end()) return {};
    CommandLineMode mode{CommandLineMode::Kind::watchdog, std::nullopt};
    // Only the argument after --watchdog is read as the process; if it is missing or malformed the
    // mode stays watchdog with no process.
    if (std::next(watchdog) != arguments.end())
        mode.watchedPID = parseProcessIdentifier(*std::next(watchdog));
    return mode;
}

} // namespace trevlin::HotKeyRecovery
