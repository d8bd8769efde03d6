// The reconciler's ordering guarantee, the launch recovery, the watchdog loop and the
// command-line decisions, with the window server and the process table as recording callbacks.
#include "trevlin/HotKeyReconciler.h"

#include "SettingsTempFolder.h"
#include "trevlin/HotKeyRecovery.h"
#include "trevlin/SymbolicHotKey.h"

#include <gtest/gtest.h>

namespace trevlin {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::writeFile;
using Entry = HotKeyJournal::Entry;
using Events = std::vector<std::string>;
namespace fs = std::filesystem;
namespace HR = HotKeyRecovery;

// The process ID the reconciler writes as the journal's owner. Launch recovery treats a journal
// with this owner as its own.
constexpr std::int32_t ownPID = 4127;

// Every hotkey change and watchdog launch, each with the journal as it stood at that moment,
// so that a test can see the journal running ahead of the keys.
struct Recorder {
    HotKeyJournal journal;
    Events events;

    // Reads the journal at the moment of the call, or "none" when the file is absent, so each
    // event records the journal as it stood then.
    std::string journalNow() const {
        return fs::exists(journal.url()) ? readFile(journal.url()) : "none";
    }
    // Stands in for the window server: each enable or disable is recorded with the journal
    // snapshot taken at that moment.
    HotKeyReconciler::SetEnabled setEnabled() {
        return [this](std::int32_t key, bool enabled) {
            events.push_back((enabled ? "enable " : "disable ") + std::to_string(key) + " | " +
                             journalNow());
        };
    }
    // Records the moment the reconciler starts its watchdog, together with the journal as it stood
    // then.
    HotKeyReconciler::OnBeginDisabling onBegin() {
        return [this] { events.push_back("watchdog | " + journalNow()); };
    }
    // Returns the events recorded so far and clears them, so each check sees only what the last
    // call did.
    Events take() { return std::exchange(events, {}); }
};

// Members are initialised in declaration order, so dir exists before the journal path is built,
// and rec's callbacks exist before the reconciler takes them.
struct ReconcilerTest : ::testing::Test {
    TempFolder dir;
    // The journal's "Trevlin" folder does not exist until the first write.
    Recorder rec{HotKeyJournal(dir / "Trevlin" / "disabled-hotkeys.json"), {}};
    HotKeyReconciler reconciler{rec.journal, ownPID, rec.setEnabled(), rec.onBegin()};
};

TEST_F(ReconcilerTest, FirstDisablingJournalsThenStartsWatchdogThenDisables) {
    // The first sync from nothing writes the journal, then starts the watchdog, then disables the
    // keys. The journal always names every key that might be off.
    reconciler.sync({1, 2});
    const std::string j12 = R"({"ownerPID":4127,"keys":[1,2]})";
    EXPECT_EQ(rec.take(),
              (Events{"watchdog | " + j12, "disable 1 | " + j12, "disable 2 | " + j12}));
    // disabled() reports the set the reconciler has applied.
    EXPECT_EQ(reconciler.disabled(), (std::set<std::int32_t>{1, 2}));

    // Growing the set: no second watchdog, nothing enabled.
    reconciler.sync({1, 2, 6});
    const std::string j126 = R"({"ownerPID":4127,"keys":[1,2,6]})";
    // Only key 6 is disabled, and the journal already names it at that moment.
    EXPECT_EQ(rec.take(), (Events{"disable 6 | " + j126}));

    // Shrinking: keys come back while the journal still names them, then the journal shrinks.
    reconciler.sync({6});
    // Keys 1 and 2 are enabled while the journal still lists [1,2,6]. Only afterwards is it
    // rewritten to [6].
    EXPECT_EQ(rec.take(), (Events{"enable 1 | " + j126, "enable 2 | " + j126}));
    EXPECT_EQ(rec.journalNow(), R"({"ownerPID":4127,"keys":[6]})");

    // Restoring: the journal goes only after the last key is back.
    reconciler.restore();
    // Key 6 is enabled while the journal still names it, and the file is removed only after that.
    EXPECT_EQ(rec.take(), (Events{R"(enable 6 | {"ownerPID":4127,"keys":[6]})"}));
    EXPECT_EQ(rec.journalNow(), "none");
    EXPECT_TRUE(reconciler.disabled().empty());

    // Disabling again after a restore starts a new watchdog.
    reconciler.sync({6});
    // The journal for key 6 is written before the new watchdog starts.
    EXPECT_EQ(rec.take().front(), R"(watchdog | {"ownerPID":4127,"keys":[6]})");
}

TEST_F(ReconcilerTest, UnchangedSetTouchesNothing) {
    // A restore with nothing disabled makes no calls and creates no folder.
    reconciler.restore(); // nothing disabled yet
    EXPECT_TRUE(rec.take().empty());
    EXPECT_FALSE(fs::exists(dir / "Trevlin"));

    reconciler.sync({1, 2});
    rec.take();
    // A sentinel overwrites the journal. Because a sync with the same set leaves it unchanged, the
    // journal is not rewritten when nothing changes.
    writeFile(rec.journal.url(), "sentinel");
    reconciler.sync({1, 2});
    EXPECT_TRUE(rec.take().empty());
    EXPECT_EQ(readFile(rec.journal.url()), "sentinel");
}

TEST_F(ReconcilerTest, SwappingKeysEnablesBeforeDisabling) {
    reconciler.sync({1, 2});
    rec.take();
    // Swapping {1,2} for {6}: both keys are enabled under the old journal, then the journal is
    // rewritten to [6], then 6 is disabled. No watchdog starts, since keys were already disabled.
    reconciler.sync({6});
    const std::string j12 = R"({"ownerPID":4127,"keys":[1,2]})";
    const std::string j6 = R"({"ownerPID":4127,"keys":[6]})";
    EXPECT_EQ(rec.take(), (Events{"enable 1 | " + j12, "enable 2 | " + j12, "disable 6 | " + j6}));
}

TEST(HotKeyReconciler, JournalWriteFailureStillDisablesTheKeys) {
    TempFolder dir;
    writeFile(dir / "blocker", "x"); // the journal's folder cannot be created
    Recorder rec{HotKeyJournal(dir / "blocker" / "disabled-hotkeys.json"), {}};
    HotKeyReconciler reconciler(rec.journal, ownPID, rec.setEnabled(), rec.onBegin());
    reconciler.sync({1, 2});
    // With the journal unwritable, every snapshot reads "none", yet the watchdog still starts and
    // both keys are still disabled.
    EXPECT_EQ(rec.take(), (Events{"watchdog | none", "disable 1 | none", "disable 2 | none"}));
    EXPECT_EQ(reconciler.disabled(), (std::set<std::int32_t>{1, 2}));
    // Restoring still enables the keys even though no journal was ever written.
    reconciler.restore();
    EXPECT_EQ(rec.take(), (Events{"enable 1 | none", "enable 2 | none"}));
}

TEST(HotKeyRecovery, RecoverAtLaunchRepairsOnlyAForeignJournal) {
    struct Case {
        const char* name;
        std::optional<std::string> journal; // nothing: no file
        Events enabled;
        bool fileRemains;
    };
    // Only a journal owned by another process that lists keys is acted on. Its keys are enabled in
    // stored order and the file is removed. An own journal, a foreign one with no keys and a
    // malformed one are all left in place, and no calls are made.
    const std::vector<Case> cases = {
        {"no journal", std::nullopt, {}, false},
        {"own journal", R"({"ownerPID":4127,"keys":[1]})", {}, true},
        {"foreign journal", R"({"ownerPID":99,"keys":[6,1]})", {"enable 6", "enable 1"}, false},
        {"foreign, no keys", R"({"ownerPID":99,"keys":[]})", {}, true},
        {"malformed", R"({"ownerPID":99,"keys":[1,"2"]})", {}, true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder, so no journal carries over from the previous case.
        TempFolder dir;
        const HotKeyJournal journal(dir / "disabled-hotkeys.json");
        if (c.journal) writeFile(journal.url(), *c.journal);
        Events enabled;
        HR::recoverAtLaunch(journal, ownPID, [&](std::int32_t key, bool on) {
            enabled.push_back((on ? "enable " : "disable ") + std::to_string(key));
        });
        EXPECT_EQ(enabled, c.enabled) << c.name;
        EXPECT_EQ(fs::exists(journal.url()), c.fileRemains) << c.name;
    }
}

TEST(HotKeyRecovery, WatchdogDecisions) {
    struct Case {
        Entry entry;
        std::int32_t watched;
        bool alive;
        HR::WatchdogDecision decision;
    };
    // The watchdog waits only while the journal's owner is the watched pid, keys are listed and
    // that process is alive. It restores when the owner has died. It exits when the owner differs
    // or no keys are listed, whatever the liveness, which includes an empty entry with a watched
    // pid of 0.
    const std::vector<Case> cases = {
        {{10, {1, 2}}, 10, true, HR::WatchdogDecision::wait},
        {{10, {1, 2}}, 10, false, HR::WatchdogDecision::restore},
        {{10, {1, 2}}, 11, true, HR::WatchdogDecision::exit},
        {{10, {1, 2}}, 11, false, HR::WatchdogDecision::exit},
        {{10, {}}, 10, true, HR::WatchdogDecision::exit},
        {Entry::empty(), 10, false, HR::WatchdogDecision::exit},
        {Entry::empty(), 0, false, HR::WatchdogDecision::exit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HR::watchdogDecision(c.entry, c.watched, c.alive), c.decision)
            << c.entry.ownerPID << " watched " << c.watched << " alive " << c.alive;
}

// The watchdog loop against a scripted parent: `script` runs at each sleep and may kill the
// parent or change the journal.
struct WatchdogRun {
    // The enable and disable calls the watchdog made, in order.
    Events events;
    // The number of sleeps so far, passed to the script starting from 1.
    int sleeps = 0;
    // How often the liveness probe was asked.
    int aliveChecks = 0;
};

// Runs the watchdog with scripted callbacks. The liveness probe checks that it is asked about the
// watched pid and returns the current alive flag. The sleep callback hands the script the sleep
// count. The set-enabled callback records each key change.
WatchdogRun runWatchdog(const HotKeyJournal& journal, std::int32_t watched,
                        const std::function<void(int sleep, bool& alive)>& script) {
    WatchdogRun run;
    bool alive = true;
    HR::runWatchdog(
        journal, watched,
        [&](std::int32_t pid) {
            EXPECT_EQ(pid, watched);
            ++run.aliveChecks;
            return alive;
        },
        [&] {
            script(++run.sleeps, alive);
            // After 100 sleeps, the parent is marked dead and the journal cleared. An empty
            // journal makes the watchdog exit, so a faulty loop still ends.
            if (run.sleeps > 100) alive = false, journal.clear(); // never loop forever in a test
        },
        [&](std::int32_t key, bool on) {
            run.events.push_back((on ? "enable " : "disable ") + std::to_string(key));
        });
    return run;
}

TEST(HotKeyRecovery, WatchdogRestoresWhenTheParentDies) {
    TempFolder dir;
    const HotKeyJournal journal(dir / "disabled-hotkeys.json");
    // The journal is written with its keys in the order 6, 1, 2, which the restore must follow.
    ASSERT_FALSE(journal.write({ownPID, {6, 1, 2}}));
    const WatchdogRun run = runWatchdog(journal, ownPID, [](int sleep, bool& alive) {
        if (sleep == 3) alive = false;
    });
    // Worked count: the first three checks find the parent alive, and each is followed by a sleep.
    // The third sleep kills the parent, so the fourth check finds it dead. That gives 3 sleeps and
    // 4 checks, then the keys are enabled in journal order 6, 1, 2 and the journal is removed.
    EXPECT_EQ(run.sleeps, 3);
    EXPECT_EQ(run.aliveChecks, 4);
    EXPECT_EQ(run.events, (Events{"enable 6", "enable 1", "enable 2"}));
    EXPECT_FALSE(fs::exists(journal.url()));
}

TEST(HotKeyRecovery, WatchdogLeavesWhenTheJournalIsNoLongerItsParents) {
    struct Case {
        const char* name;
        std::int32_t watched;
        std::function<void(const HotKeyJournal&)> atSecondSleep;
        int sleeps;
    };
    // Watching a pid that differs from the owner exits before any sleep. The other cases change
    // the journal at the second sleep, so the next check exits after 2 sleeps. None of them
    // enables a key.
    const std::vector<Case> cases = {
        {"watching another process", ownPID + 1, nullptr, 0},
        {"journal cleared by a restore", ownPID, [](const HotKeyJournal& j) { j.clear(); }, 2},
        {"journal taken by a new instance", ownPID,
         [](const HotKeyJournal& j) {
             // write returns false on success, so this asserts that the new owner's journal was
             // written.
             ASSERT_FALSE(j.write({555, {1}}));
         },
         2},
        {"journal emptied", ownPID, [](const HotKeyJournal& j) { writeFile(j.url(), "{}"); }, 2},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const HotKeyJournal journal(dir / "disabled-hotkeys.json");
        ASSERT_FALSE(journal.write({ownPID, {1, 2}}));
        // This script ignores the alive flag, so only the journal change can end the loop.
        const WatchdogRun run = runWatchdog(journal, c.watched, [&](int sleep, bool&) {
            if (sleep == 2) c.atSecondSleep(journal);
        });
        EXPECT_EQ(run.sleeps, c.sleeps) << c.name;
        EXPECT_TRUE(run.events.empty()) << c.name;
    }
}

TEST(HotKeyRecovery, RestoreAllEnablesEverySwitchingHotKeyInOrder) {
    std::vector<std::pair<std::int32_t, bool>> calls;
    // restoreAll enables keys 1, 2 and 6 in that order without reading any journal.
    HR::restoreAll([&](std::int32_t key, bool on) { calls.emplace_back(key, on); });
    EXPECT_EQ(calls, (std::vector<std::pair<std::int32_t, bool>>{{1, true}, {2, true}, {6, true}}));
}

TEST(SymbolicHotKey, OnlyTheThreeSwitchingIdentifiers) {
    // Scans -1 through 8: only 1, 2 and 6 convert, and rawValue gives back the same number.
    for (std::int32_t raw = -1; raw <= 8; ++raw) {
        const bool known = raw == 1 || raw == 2 || raw == 6;
        EXPECT_EQ(symbolicHotKey(raw).has_value(), known) << raw;
        if (known) {
            EXPECT_EQ(rawValue(*symbolicHotKey(raw)), raw);
        }
    }
}

TEST(HotKeyRecovery, ParsesTheWatchedProcessIdentifier) {
    // Accepts a single optional sign followed by decimal digits, leading zeros included, within
    // the 32-bit range. Refuses empty text, a lone or doubled sign, any non-digit character,
    // surrounding white space, a hex prefix and a decimal point.
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> table = {
        {"4127", 4127},
        {"+4127", 4127},
        {"-12", -12},
        {"0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"++1", std::nullopt},
        {"+-1", std::nullopt},
        {"12a", std::nullopt},
        {"abc", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"0x10", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const auto& [text, expected] : table)
        EXPECT_EQ(HR::parseProcessIdentifier(text), expected) << '"' << text << '"';
}

TEST(HotKeyRecovery, CommandLineModes) {
    using K = HR::CommandLineMode::Kind;
    struct Case {
        std::vector<std::string> arguments;
        HR::CommandLineMode mode;
    };
    // "--restore-shortcuts" wins wherever it appears. "--watchdog" reads the next argument as the
    // pid, and a missing or unparseable pid still selects watchdog mode, with no pid. Only the
    // first "--watchdog" counts. Anything else, such as "--preferences", runs the application.
    const std::vector<Case> cases = {
        {{}, {K::application, std::nullopt}},
        {{"--preferences"}, {K::application, std::nullopt}},
        {{"--restore-shortcuts"}, {K::restoreShortcuts, std::nullopt}},
        {{"--watchdog", "12", "--restore-shortcuts"}, {K::restoreShortcuts, std::nullopt}},
        {{"--watchdog", "12"}, {K::watchdog, 12}},
        {{"--watchdog", "+12"}, {K::watchdog, 12}},
        {{"--watchdog"}, {K::watchdog, std::nullopt}},
        {{"--watchdog", ""}, {K::watchdog, std::nullopt}},
        {{"--watchdog", "abc"}, {K::watchdog, std::nullopt}},
        {{"--watchdog", "abc", "--watchdog", "12"}, {K::watchdog, std::nullopt}}, // the first one
    };
    for (const Case& c : cases) {
        const HR::CommandLineMode mode = HR::commandLineMode(c.arguments);
        // PrintToString shows the argument list in a failure message.
        EXPECT_EQ(mode, c.mode) << ::testing::PrintToString(c.arguments);
    }
}

} // namespace
} // namespace trevlin
