// The program entry's dispatch: restoring the shortcuts by hand, the watchdog child and the
// application, with the simulated desktop's window server and process table.
#include "SwitcherTestDesktop.h"
#include "shell/ProgramEntry.h"

#include <gtest/gtest.h>

namespace trevlin::testing {
namespace {

// Every service runProgram may use is a counter over a simulated desktop, so each test can see
// which services a dispatch path touched.
class ShellProgramEntry : public ::testing::Test {
protected:
    // Members initialize in declaration order, so folder exists before journal's path is built
    // from it, and desktop exists before services copies its process table.
    ShellProgramEntry()
        : journal(folder.path() / "Trevlin" / "disabled-hotkeys.json"),
          services{
              .windowServer = [this]() -> WindowServer& {
                  ++connections;
                  return desktop.windowServer();
              },
              .processes = desktop.processes(),
              .journal = [this]() -> std::optional<HotKeyJournal> {
                  ++journalLookups;
                  return journal;
              },
              .detachWatchdog = [this] { ++detached; },
              .sleep =
                  [this] {
                      ++sleeps;
                      // After parentDiesAfter sleeps (three here) the watched parent is marked
                      // dead, so a waiting watchdog stops after exactly that many sleeps.
                      if (sleeps == parentDiesAfter) desktop.setProcessAlive(parent, false);
                  },
              .runApplication =
                  [this] {
                      ++applicationRuns;
                      // Returning 7 lets tests tell the application path apart from the 0 the
                      // other paths return.
                      return 7;
                  },
          } {
        desktop.setProcessAlive(parent, true);
    }

    int run(std::vector<std::string> arguments) { return runProgram(arguments, services); }

    void disable(std::vector<int> keys) {
        for (int key : keys)
            desktop.windowServer().setSymbolicHotKeyEnabled(key, false);
    }
    // Unlike ShellDesktop's helper, keys are joined with no spaces, for example "12".
    std::string disabledHotKeys() {
        std::string text;
        for (int key : {1, 2, 6})
            if (desktop.isHotKeyEnabled(key) == false) text += std::to_string(key);
        return text;
    }

    // This matches the "5150" passed on the watchdog command lines.
    static constexpr Pid parent = 5150;
    ScratchFolder folder;
    sim::SimDesktop desktop;
    HotKeyJournal journal;
    ProgramServices services;
    int connections = 0, journalLookups = 0, detached = 0, sleeps = 0, applicationRuns = 0;
    int parentDiesAfter = 3;
};

TEST_F(ShellProgramEntry, RestoreShortcutsEnablesAllThreeAndLeavesTheJournal) {
    disable({1, 2, 6});
    ASSERT_FALSE(journal.write({parent, {1, 2}}));
    // It wins over a watchdog request anywhere on the line.
    EXPECT_EQ(run({"--watchdog", "5150", "--restore-shortcuts"}), 0);
    EXPECT_EQ(disabledHotKeys(), "");
    EXPECT_EQ(journal.read(), (HotKeyJournal::Entry{parent, {1, 2}}));
    EXPECT_EQ(applicationRuns + detached + sleeps, 0);
}

TEST_F(ShellProgramEntry, WatchdogWithoutAUsableIdentifierExitsAtOnce) {
    disable({1, 2});
    ASSERT_FALSE(journal.write({parent, {1, 2}}));
    // The identifiers are missing, empty, non-numeric, trailing junk, one past 2147483647, and
    // space-led.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"--watchdog"},
                                                                       {"--watchdog", ""},
                                                                       {"--watchdog", "abc"},
                                                                       {"--watchdog", "12x"},
                                                                       {"--watchdog", "2147483648"},
                                                                       {"--watchdog", " 5150"}}) {
        EXPECT_EQ(run(arguments), 0);
    }
    EXPECT_EQ(sleeps + applicationRuns, 0);
    // Six runs give six detaches, even though every identifier was then rejected.
    EXPECT_EQ(detached, 6); // detached before looking at its argument
    // No run touched the hotkeys or removed the journal.
    EXPECT_EQ(disabledHotKeys(), "12");
    EXPECT_TRUE(std::filesystem::exists(journal.url()));
}

TEST_F(ShellProgramEntry, WatchdogWaitsForItsParentThenRestoresAndClears) {
    disable({1, 2, 6});
    ASSERT_FALSE(journal.write({parent, {1, 6}}));
    EXPECT_EQ(run({"--watchdog", "+5150"}), 0);
    EXPECT_EQ(detached, 1);
    EXPECT_EQ(sleeps, parentDiesAfter);
    // The journal named 1 and 6, so only those come back on; 2 was disabled outside the journal
    // and stays off.
    EXPECT_EQ(disabledHotKeys(), "2"); // only what the journal named
    EXPECT_FALSE(std::filesystem::exists(journal.url()));
    EXPECT_EQ(applicationRuns, 0);
}

TEST_F(ShellProgramEntry, WatchdogOfAnotherOwnerLeavesAtTheFirstLook) {
    disable({1});
    // The entry belongs to parent + 1, not to the process the watchdog is given.
    ASSERT_FALSE(journal.write({parent + 1, {1}}));
    EXPECT_EQ(run({"--watchdog", "5150"}), 0);
    EXPECT_EQ(sleeps, 0);
    EXPECT_EQ(disabledHotKeys(), "1");
}

TEST_F(ShellProgramEntry, AnythingElseRunsTheApplication) {
    EXPECT_EQ(run({}), 7);
    // "--watchdogs" is not an exact match for "--watchdog", so it falls through to the
    // application.
    EXPECT_EQ(run({"--preferences", "--watchdogs"}), 7);
    EXPECT_EQ(applicationRuns, 2);
    // The application path never connects to the window server, never reads the journal and never
    // detaches.
    EXPECT_EQ(connections + journalLookups + detached, 0);
}

} // namespace
} // namespace trevlin::testing
