// The simulated window server and workspace: activation follows the front-process call, the key
// event records and the raise action, each doing its own part; malformed records change
// nothing; the window list, Spaces and app lifecycle report what the tracker reads.
#include "platform/sim/EventRecordDecoder.h"
#include "platform/sim/SimDesktop.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trevlin::sim {
namespace {

// Builds an all-zero record, then sets fixed bytes at 0x04 and 0x3A, the phase at 0x08, every byte
// from 0x20 to 0x2F to 0xFF, and the window number least significant byte first at 0x3C to 0x3F.
// Example: 0x12345678 gives 0x78, 0x56, 0x34, 0x12. The malformed cases each change one of these
// bytes, or a byte that must stay zero.
EventRecord keyFocusRecord(std::uint8_t phase, WindowNumber window) {
    EventRecord r{};
    r[0x04] = 0xF8;
    r[0x08] = phase;
    for (int i = 0x20; i < 0x30; ++i)
        r[i] = 0xFF;
    r[0x3A] = 0x10;
    for (int i = 0; i < 4; ++i)
        r[0x3C + i] = static_cast<std::uint8_t>(window >> (8 * i));
    return r;
}

std::vector<WorkspaceEvent::Kind> kinds(const std::vector<WorkspaceEvent>& events) {
    std::vector<WorkspaceEvent::Kind> list;
    for (const auto& e : events)
        list.push_back(e.kind);
    return list;
}

// Safari has an older window "Docs" and a newer, focused "GitHub"; Mail is frontmost.
struct TwoApps {
    SimDesktop desktop;
    SimApp safari = desktop.launch("Safari");
    SimWindow docs = safari.window("Docs");
    SimWindow github = safari.window("GitHub");
    SimApp mail = desktop.launch("Mail");
    // focus returns the window, so Inbox is focused and Mail, launched last, is frontmost.
    SimWindow inbox = mail.window("Inbox").focus();
};

TEST(SimActivation, FrontProcessKeyRecordsAndRaiseEachDoTheirPart) {
    // Bit flags, so each case can combine steps. Each case builds a fresh TwoApps.
    enum Step { front = 1, records = 2, raise = 4 };
    struct Case {
        int steps;
        bool safariFrontmost;
        bool docsKey;
        bool docsMain;
    };
    // Read with the cases: the front-process call alone activates Safari and makes Docs main, but
    // GitHub stays key. Only the records make Docs key. A raise alone makes Docs main without
    // activating Safari. In every case Docs ends up first in the window list.
    const std::vector<Case> cases = {
        {front, true, false, true}, // frontmost with Docs in front, but GitHub keeps the focus
        {front | records, true, true, true},
        {raise, false, false, true}, // raised inside its app; the app stays in the background
        {front | records | raise, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        TwoApps s;
        auto& server = s.desktop.windowServer();
        if (c.steps & front) {
            EXPECT_TRUE(server.makeFrontmost(s.safari.pid(), s.docs.number()));
        }
        if (c.steps & records) {
            // The pair must come as phase 1 then phase 2, both naming Docs and posted to its
            // owner.
            EXPECT_TRUE(server.postEventRecord(s.safari.pid(), keyFocusRecord(1, s.docs.number())));
            EXPECT_TRUE(server.postEventRecord(s.safari.pid(), keyFocusRecord(2, s.docs.number())));
        }
        if (c.steps & raise) {
            EXPECT_EQ(s.desktop.accessibility().performAction(s.docs.element(), ax::raiseAction),
                      AxError::success);
        }
        EXPECT_EQ(s.safari.isFrontmost(), c.safariFrontmost);
        EXPECT_EQ(s.docs.isKey(), c.docsKey);
        EXPECT_EQ(s.docs.isMain(), c.docsMain);
        EXPECT_EQ(s.desktop.windowServer().windowList()->front().number, s.docs.number())
            << "Docs is the frontmost window";
    }
}

TEST(SimActivation, FrontProcessWithoutAWindowBringsTheAppAndItsFocusedWindowForward) {
    TwoApps s;
    s.safari.hide();
    // A window number of 0 activates the app without choosing a window, so Safari is unhidden and
    // its focused GitHub becomes key.
    EXPECT_TRUE(s.desktop.windowServer().makeFrontmost(s.safari.pid(), 0));
    EXPECT_FALSE(s.safari.isHidden()) << "activation unhides";
    EXPECT_TRUE(s.github.isKey());
    // A pid that no app on this desktop has makes the call report failure.
    EXPECT_FALSE(s.desktop.windowServer().makeFrontmost(99999, 0));
}

TEST(SimActivation, OnlyAWellFormedPairOfRecordsMakesTheWindowKey) {
    struct Case {
        const char* what;
        // Takes both records by reference so a case can change either one or swap them.
        std::function<void(EventRecord& first, EventRecord& second)> spoil;
        bool key;
    };
    const std::vector<Case> cases = {
        {"well formed", [](EventRecord&, EventRecord&) {}, true},
        {"length byte", [](EventRecord& a, EventRecord&) { a[0x04] = 0xF7; }, false},
        {"phase 3", [](EventRecord&, EventRecord& b) { b[0x08] = 0x03; }, false},
        {"both phase 1", [](EventRecord&, EventRecord& b) { b[0x08] = 0x01; }, false},
        {"phases swapped", [](EventRecord& a, EventRecord& b) { std::swap(a, b); }, false},
        {"a 0xFF byte missing", [](EventRecord&, EventRecord& b) { b[0x2F] = 0xFE; }, false},
        {"marker byte", [](EventRecord& a, EventRecord&) { a[0x3A] = 0x11; }, false},
        {"stray byte", [](EventRecord&, EventRecord& b) { b[0x10] = 0x01; }, false},
        {"last byte", [](EventRecord&, EventRecord& b) { b[247] = 0x01; }, false},
        {"number big-endian",
         [](EventRecord& a, EventRecord& b) {
             // Reverses the four number bytes in both records, so they carry a different window
             // number, and Docs must not become key.
             for (auto* r : {&a, &b})
                 std::reverse(r->begin() + 0x3C, r->begin() + 0x40);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TwoApps s;
        auto& server = s.desktop.windowServer();
        // Safari is brought forward first, so only the records decide whether Docs or GitHub ends
        // up key.
        server.makeFrontmost(s.safari.pid(), s.docs.number());
        auto first = keyFocusRecord(1, s.docs.number());
        auto second = keyFocusRecord(2, s.docs.number());
        c.spoil(first, second);
        server.postEventRecord(s.safari.pid(), first);
        server.postEventRecord(s.safari.pid(), second);
        EXPECT_EQ(s.docs.isKey(), c.key);
        EXPECT_EQ(s.github.isKey(), !c.key);
        // Both posts are recorded whether or not they took effect.
        EXPECT_EQ(s.desktop.postedEventRecords().size(), 2u);
    }
}

TEST(SimActivation, RecordsNamingAnotherAppsWindowChangeNothing) {
    TwoApps s;
    auto& server = s.desktop.windowServer();
    // Posted to Mail but naming Safari's Docs: Inbox stays key and Docs gains no focus.
    server.postEventRecord(s.mail.pid(), keyFocusRecord(1, s.docs.number()));
    server.postEventRecord(s.mail.pid(), keyFocusRecord(2, s.docs.number()));
    EXPECT_TRUE(s.inbox.isKey());
    EXPECT_FALSE(s.docs.isFocused());
}

TEST(SimActivation, DecoderReadsTheWindowNumberLeastSignificantByteFirst) {
    // Decoding reverses keyFocusRecord's byte order, giving back phase 2 and 0x12345678. A record
    // of all zero bytes decodes to nothing.
    const auto decoded = decodeKeyFocusRecord(keyFocusRecord(2, 0x12345678));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (KeyFocusRecord{2, 0x12345678}));
    EXPECT_EQ(decodeKeyFocusRecord(EventRecord{}), std::nullopt);
}

TEST(SimWorkspace, AppLifecycleIsNotifiedOnTheMainQueueInOrder) {
    SimDesktop desktop;
    std::vector<WorkspaceEvent> events;
    // Notifications are queued, so none arrive until settle runs the main queue.
    desktop.workspace().subscribe([&](const WorkspaceEvent& e) { events.push_back(e); });
    auto safari = desktop.launch("Safari");
    safari.window("GitHub");
    auto mail = desktop.launch("Mail");
    mail.window("Inbox");
    safari.activate();
    mail.activate();
    EXPECT_TRUE(events.empty());
    desktop.settle();
    using K = WorkspaceEvent::Kind;
    EXPECT_EQ(kinds(events),
              (std::vector<K>{K::launched, K::launched, K::activated, K::activated}));
    // Index 2 is the first activation, which belongs to Safari.
    EXPECT_EQ(events[2].app->pid, safari.pid());

    // Hiding or quitting the frontmost app activates the visible app used before it, if any.
    events.clear();
    // Hiding frontmost Mail activates Safari, the visible app used before it. Terminating Safari
    // then leaves no frontmost app, because Mail is hidden. Only the activation and the
    // termination are reported.
    EXPECT_TRUE(desktop.workspace().hide(mail.pid()));
    EXPECT_TRUE(safari.isFrontmost());
    EXPECT_TRUE(desktop.workspace().terminate(safari.pid()));
    EXPECT_FALSE(desktop.frontmost()) << "Mail is hidden";
    desktop.settle();
    EXPECT_EQ(kinds(events), (std::vector<K>{K::activated, K::terminated}));
    EXPECT_EQ(events[0].app->pid, safari.pid());
    EXPECT_TRUE(events[1].app->isTerminated);
    // A terminated app can still be looked up, marked as terminated.
    EXPECT_TRUE(desktop.workspace().application(safari.pid())->isTerminated);
    // Running apps are now the desktop's own app and Mail.
    EXPECT_EQ(desktop.workspace().runningApplications().size(), 2u) << "Trevlin and Mail";

    // A Space change is notified without an app.
    desktop.switchToSpace(2);
    desktop.settle();
    EXPECT_EQ(events.back().kind, K::activeSpaceChanged);
    EXPECT_FALSE(events.back().app);
}

TEST(SimWorkspace, QuitCanBeRefusedAndAVanishedAppSendsNoNotification) {
    SimDesktop desktop;
    std::vector<WorkspaceEvent> events;
    desktop.workspace().subscribe([&](const WorkspaceEvent& e) { events.push_back(e); });
    // refuseQuit returns the app, so stubborn holds it.
    auto stubborn = desktop.launch("Stubborn").refuseQuit();
    auto crashy = desktop.launch("Crashy");
    auto window = crashy.window("Doc");
    desktop.settle();
    events.clear();

    // The terminate request is accepted even though the app refuses and keeps running.
    EXPECT_TRUE(desktop.workspace().terminate(stubborn.pid()));
    EXPECT_TRUE(stubborn.isRunning());
    // A vanished app is marked terminated and takes its window with it, but neither this nor the
    // refused quit sends any notification.
    crashy.vanish();
    desktop.settle();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(desktop.workspace().application(crashy.pid())->isTerminated);
    EXPECT_TRUE(desktop.windowServer().windowList()->empty());
    EXPECT_FALSE(window.exists());
    // The desktop's own app cannot be terminated through the workspace.
    EXPECT_FALSE(desktop.workspace().terminate(desktop.own().pid())) << "not through this port";
}

TEST(SimWorkspace, ReopeningARunningAppActivatesItAndCountsTheRequest) {
    SimDesktop desktop;
    auto safari = desktop.launch("Safari");
    // Opening a running app's bundle path activates it and counts one reopen. A path that no
    // launched app has fails.
    EXPECT_TRUE(desktop.workspace().openApplication("/Applications/Safari.app"));
    EXPECT_EQ(safari.reopenRequests(), 1);
    EXPECT_TRUE(safari.isFrontmost());
    EXPECT_FALSE(desktop.workspace().openApplication("/Applications/Nothing.app"));
}

TEST(SimWindowServer, WindowListReportsEveryWindowWithItsServerFacts) {
    SimDesktop desktop;
    auto safari = desktop.launch("Safari");
    // Palette sets frame, layer and alpha. Away lives only on Space 3. Docked starts minimized.
    // The list runs front to back, so Docked, the newest, is first.
    auto palette =
        safari.window("Palette", {.frame = Rect{{10, 20}, {200, 100}}, .layer = 3, .alpha = 0.5});
    auto away = safari.window("Away", {.spaces = std::vector<SpaceId>{3}});
    auto docked = safari.window("Docked", {.minimized = true});
    auto& server = desktop.windowServer();

    // value_or turns a failed read into an empty list, which the size assertion then catches.
    auto list = server.windowList().value_or(std::vector<WindowListEntry>{});
    ASSERT_EQ(list.size(), 3u);
    const auto& entry = list.back(); // the palette opened first, so it is furthest back
    EXPECT_EQ(entry.number, palette.number());
    EXPECT_EQ(entry.ownerPid, safari.pid());
    EXPECT_EQ(entry.layer, 3);
    EXPECT_EQ(entry.bounds, (Rect{{10, 20}, {200, 100}}));
    EXPECT_EQ(entry.alpha, 0.5);
    EXPECT_EQ(entry.isOnscreen, true);
    EXPECT_EQ(list[0].isOnscreen, false) << "minimized";
    EXPECT_EQ(list[1].isOnscreen, false) << "on another Space";
    safari.hide();
    // Hiding the app takes even its visible window off screen.
    EXPECT_EQ(server.windowList()->back().isOnscreen, false) << "app hidden";

    EXPECT_EQ(server.spacesOfWindow(away.number()), (std::vector<SpaceId>{3}));
    // Built-in Display lists Spaces 1, 2 and 3.
    EXPECT_EQ(server.displaySpaces(),
              (std::vector<DisplaySpaces>{{"Built-in Display", 1, {1, 2, 3}}}));

    // An omitted window leaves the list, while the others stay.
    docked.omitFromWindowList();
    EXPECT_EQ(server.windowList()->size(), 2u);
    // Failed Space queries report empty results. A failed window-list read reports nullopt, which
    // tells it apart from a real empty list.
    desktop.failSpaceQueries();
    EXPECT_TRUE(server.displaySpaces().empty());
    EXPECT_TRUE(server.spacesOfWindow(away.number()).empty());
    desktop.failWindowList();
    EXPECT_FALSE(server.windowList().has_value()) << "a failed read is not an empty list";
}

TEST(SimWindowServer, WindowNumberOfAnElementAndItsFaults) {
    SimDesktop desktop;
    auto safari = desktop.launch("Safari");
    auto window = safari.window("GitHub");
    auto& server = desktop.windowServer();
    // An element that is not a window has no number. A number read as zero comes back as 0,
    // distinct from a failed read's nullopt.
    EXPECT_EQ(server.windowNumber(window.element()), window.number());
    EXPECT_EQ(server.windowNumber(safari.element()), std::nullopt) << "not a window";
    window.numberReadsAsZero();
    EXPECT_EQ(server.windowNumber(window.element()), WindowNumber{0});
    window.failNumberRead();
    EXPECT_EQ(server.windowNumber(window.element()), std::nullopt);
    // The fault is cleared before closing, so the last nullopt comes from the close alone.
    window.failNumberRead(false).close();
    EXPECT_EQ(server.windowNumber(window.element()), std::nullopt) << "closed";
}

TEST(SimWindowServer, SecureInputReportsItsHolder) {
    SimDesktop desktop;
    auto& server = desktop.windowServer();
    EXPECT_FALSE(server.isSecureInputEnabled());
    auto terminal = desktop.launch("Terminal");
    // The holder's pid is recorded. Secure Input ends when that process quits.
    desktop.setSecureInput(true, terminal.pid());
    EXPECT_TRUE(server.isSecureInputEnabled());
    EXPECT_EQ(server.secureInputHolder(), terminal.pid());
    terminal.quit();
    EXPECT_FALSE(server.isSecureInputEnabled()) << "released when its holder ends";
}

} // namespace
} // namespace trevlin::sim
