// The simulated keyboard: events pass the event tap before any app, carry the flags a real
// keyboard sets, bypass the tap under Secure Input or while it is disabled, and the U.S. layout
// says what each key types.
#include "platform/sim/SimDesktop.h"
#include "platform/sim/UsKeyboardLayout.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trevlin::sim {
namespace {

// A tap that records what it sees and swallows key-downs of one key.
struct RecordingTap {
    // Registers a callback with the desktop's event tap. The callback records every event it is
    // given, passed or swallowed, and swallows only key-downs of the chosen code, so the matching
    // key-up still passes. id stays empty when the desktop refuses the tap, which the permission
    // test reads.
    explicit RecordingTap(SimDesktop& desktop, VirtualKeyCode swallowed = keys::tab) {
        id = desktop.eventTap().create([this, swallowed](const TapEvent& e) {
            seen.push_back(e);
            const bool swallow = e.type == TapEventType::keyDown && e.keyCode == swallowed;
            return swallow ? TapVerdict::swallow : TapVerdict::pass;
        });
    }
    // Empty when create refused the tap; the tests dereference it only after it was granted.
    std::optional<EventTap::Id> id;
    // Every event the callback saw, in arrival order, including the tap-disabled notices.
    std::vector<TapEvent> seen;
};

// Reduces events to their types, keeping the order, so a whole sequence can be compared at once.
std::vector<TapEventType> types(const std::vector<TapEvent>& events) {
    std::vector<TapEventType> list;
    for (const auto& e : events)
        list.push_back(e.type);
    return list;
}

// Trace: holding Command, pressing Tab and releasing Command gives the tap four events. The Tab
// key-down is swallowed, so three reach Notes: flags-changed, the Tab key-up, flags-changed. Index
// 1 of the delivered list is therefore the key-up.
TEST(SimKeyboard, SwallowedEventsNeverReachTheFrontmostApp) {
    SimDesktop desktop;
    auto notes = desktop.launch("Notes");
    notes.window("Note").focus();
    RecordingTap tap(desktop);
    ASSERT_TRUE(tap.id);

    desktop.hold(ModifierKey::leftCommand).press(keys::tab).release(ModifierKey::leftCommand);
    using T = TapEventType;
    EXPECT_EQ(types(tap.seen),
              (std::vector<T>{T::flagsChanged, T::keyDown, T::keyUp, T::flagsChanged}));
    const auto& delivered = desktop.deliveredEvents();
    ASSERT_EQ(delivered.size(), 3u) << "the key-up of a swallowed key-down still passes";
    EXPECT_EQ(delivered[1].event.type, T::keyUp);
    EXPECT_EQ(delivered[1].receiver, notes.pid());
    // While Command is held, the key-down carries both the command flag and the left device bit.
    // After the release, the last flags-changed carries no flags at all.
    EXPECT_EQ(tap.seen[1].flags, eventFlags::command | eventFlags::leftCommandDevice);
    EXPECT_EQ(tap.seen[3].flags, 0u);
}

TEST(SimKeyboard, ModifierKeysSetTheirFlagDeviceBitAndKeyCode) {
    struct Case {
        ModifierKey key;
        VirtualKeyCode code;
        std::uint64_t flags;
    };
    using namespace eventFlags;
    const std::vector<Case> cases = {
        {ModifierKey::leftCommand, 55, command | leftCommandDevice},
        {ModifierKey::rightCommand, 54, command | rightCommandDevice},
        {ModifierKey::leftOption, 58, option | leftOptionDevice},
        {ModifierKey::rightOption, 61, option | rightOptionDevice},
        {ModifierKey::leftControl, 59, control | leftControlDevice},
        {ModifierKey::rightControl, 62, control | rightControlDevice},
        {ModifierKey::leftShift, 56, shift | leftShiftDevice},
        {ModifierKey::rightShift, 60, shift | rightShiftDevice},
        {ModifierKey::function, 63, function},
    };
    // Each case gets a fresh desktop and tap, so no held modifier leaks into the next case.
    // Holding a key must produce exactly one event carrying that key's code and flags.
    for (const auto& c : cases) {
        SimDesktop desktop;
        RecordingTap tap(desktop);
        desktop.hold(c.key);
        ASSERT_EQ(tap.seen.size(), 1u);
        EXPECT_EQ(tap.seen[0].keyCode, c.code);
        EXPECT_EQ(tap.seen[0].flags, c.flags);
    }
    // Both Command keys: one command flag, two device bits; releasing one keeps the other's.
    SimDesktop desktop;
    // The right key's device bit survives the left key's release, and so does the shared command
    // flag.
    desktop.hold(ModifierKey::leftCommand).hold(ModifierKey::rightCommand);
    EXPECT_EQ(desktop.heldFlags(), command | leftCommandDevice | rightCommandDevice);
    desktop.release(ModifierKey::leftCommand);
    EXPECT_EQ(desktop.heldFlags(), command | rightCommandDevice);
}

TEST(SimKeyboard, KeysCarryRepeatAndFunctionFlagsAndScrollsTheirFields) {
    SimDesktop desktop;
    // Passes a swallowed code other than Tab. The test only reads what the tap saw, which includes
    // swallowed events too.
    RecordingTap tap(desktop, 0xFFFF);
    // The true argument marks the key-down as an auto-repeat. A line scroll is expected to be
    // non-continuous with a line delta. A point scroll is expected to be continuous with a point
    // delta.
    desktop.keyDown(keys::a, true).keyDown(keys::downArrow).scrollLines(-2).scrollPoints(30.0);
    ASSERT_EQ(tap.seen.size(), 4u);
    EXPECT_TRUE(tap.seen[0].isAutoRepeat);
    EXPECT_EQ(tap.seen[1].flags, eventFlags::function | eventFlags::numericPad);
    EXPECT_EQ(tap.seen[2].scrollDeltaAxis1, -2);
    EXPECT_FALSE(tap.seen[2].scrollIsContinuous);
    EXPECT_TRUE(tap.seen[3].scrollIsContinuous);
    EXPECT_EQ(tap.seen[3].scrollPointDeltaAxis1, 30.0);
}

TEST(SimKeyboard, TypingAddsShiftWhereTheLayoutNeedsIt) {
    SimDesktop desktop;
    RecordingTap tap(desktop, 0xFFFF);
    // "Hi!" gives three key-downs in character order. H and ! need Shift and i does not. Typing
    // must leave no modifier held afterwards.
    desktop.type("Hi!");
    std::vector<std::pair<VirtualKeyCode, bool>> downs;
    for (const auto& e : tap.seen)
        if (e.type == TapEventType::keyDown)
            downs.emplace_back(e.keyCode, (e.flags & eventFlags::shift) != 0);
    EXPECT_EQ(downs,
              (std::vector<std::pair<VirtualKeyCode, bool>>{{4, true}, {34, false}, {18, true}}));
    EXPECT_EQ(desktop.heldFlags(), 0u);
}

// Under Secure Input the tap still sees both flags-changed events, but never the Tab. All four
// events reach the app, including the Tab key-down that this tap would otherwise swallow.
TEST(SimKeyboard, SecureInputHidesTypedKeysButNotModifiersFromTheTap) {
    SimDesktop desktop;
    RecordingTap tap(desktop);
    desktop.setSecureInput(true);
    desktop.hold(ModifierKey::rightOption).press(keys::tab).release(ModifierKey::rightOption);
    EXPECT_EQ(types(tap.seen),
              (std::vector<TapEventType>{TapEventType::flagsChanged, TapEventType::flagsChanged}));
    EXPECT_EQ(desktop.deliveredEvents().size(), 4u) << "the Tab went straight to the app";
}

TEST(SimKeyboard, TapIsRefusedWithoutPermissionOrWhenToldTo) {
    SimDesktop desktop;
    // With no argument refuseEventTap refuses the tap. Later, refuseEventTap(false) lifts that
    // refusal while setTrusted(false) refuses it for lack of permission. Each condition alone must
    // leave id empty.
    desktop.refuseEventTap();
    EXPECT_FALSE(RecordingTap(desktop).id);
    desktop.refuseEventTap(false).setTrusted(false);
    EXPECT_FALSE(RecordingTap(desktop).id);
    desktop.setTrusted(true);
    EXPECT_TRUE(RecordingTap(desktop).id);
}

// Runs once for each disable reason. Disabling delivers exactly one notice of that kind to the
// callback. While the tap is disabled, the Tab's key-down and key-up both reach the app unseen,
// which gives two delivered events.
TEST(SimKeyboard, DisablingReportsThroughTheCallbackAndEventsBypassUntilReenabled) {
    for (bool byTimeout : {true, false}) {
        SimDesktop desktop;
        RecordingTap tap(desktop);
        auto& taps = desktop.eventTap();
        if (byTimeout)
            desktop.disableTapByTimeout();
        else
            desktop.disableTapByUserInput();
        ASSERT_EQ(tap.seen.size(), 1u);
        EXPECT_EQ(tap.seen[0].type, byTimeout ? TapEventType::tapDisabledByTimeout
                                              : TapEventType::tapDisabledByUserInput);
        EXPECT_FALSE(taps.isEnabled(*tap.id));
        desktop.press(keys::tab);
        EXPECT_EQ(tap.seen.size(), 1u);
        EXPECT_EQ(desktop.deliveredEvents().size(), 2u);

        // After re-enabling, the same press adds a key-down and a key-up to the one notice, making
        // three seen events.
        taps.enable(*tap.id, true);
        desktop.press(keys::tab);
        EXPECT_EQ(tap.seen.size(), 3u);
        // Invalidating removes the tap entirely: it reports as not enabled and the desktop counts
        // no taps.
        taps.invalidate(*tap.id);
        EXPECT_FALSE(taps.isEnabled(*tap.id));
        EXPECT_EQ(desktop.tapCount(), 0u);
    }
}

// The callback invalidates its own tap while handling the key-down and returns swallow. It runs
// once. Its verdict still holds for the key-down, and only the key-up is delivered.
TEST(SimKeyboard, ACallbackMayInvalidateItsOwnTapWhileHandlingAnEvent) {
    SimDesktop desktop;
    std::optional<EventTap::Id> id;
    int calls = 0;
    id = desktop.eventTap().create([&](const TapEvent&) {
        ++calls;
        // id is captured by reference, so the callback reads the value assigned after create
        // returned.
        desktop.eventTap().invalidate(*id);
        return TapVerdict::swallow;
    });
    desktop.press(keys::a);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(desktop.deliveredEvents().size(), 1u) << "the key-up, after the tap was gone";
}

TEST(SimKeyboard, SystemSwitcherReactsToItsShortcutsWhileTheyAreEnabled) {
    SimDesktop desktop;
    RecordingTap tap(desktop); // swallowing does not keep the system from reacting
    auto commandTab = [&](bool shift) {
        desktop.hold(ModifierKey::leftCommand);
        if (shift) desktop.hold(ModifierKey::leftShift);
        desktop.press(keys::tab);
        if (shift) desktop.release(ModifierKey::leftShift);
        desktop.release(ModifierKey::leftCommand);
    };
    commandTab(false);
    commandTab(true);
    // Option-Tab is not a switcher shortcut, so after three attempts the count is two.
    desktop.hold(ModifierKey::leftOption).press(keys::tab).release(ModifierKey::leftOption);
    EXPECT_EQ(desktop.systemSwitcherActivations(), 2);
    // With hot key 1 disabled, only the Shift variant of the two attempts still activates, raising
    // the count by one.
    desktop.windowServer().setSymbolicHotKeyEnabled(1, false);
    commandTab(false);
    commandTab(true);
    EXPECT_EQ(desktop.systemSwitcherActivations(), 3) << "only Command-Shift-Tab (2) is still on";
}

// text gives the characters a key types with or without Shift, or nullopt for keys that type
// nothing. keyFor goes the other way, returning the key and whether Shift is needed. It prefers
// the main-row key over the keypad and returns nullopt for characters the layout cannot type.
TEST(SimKeyboard, UsLayoutTypesLikeARealOne) {
    struct Case {
        VirtualKeyCode key;
        bool shift;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {0, false, "a"},
        {0, true, "A"},
        {18, true, "!"},
        {50, false, "`"},
        {49, false, " "},
        {36, false, "\r"},
        {53, false, "\x1b"},
        {126, false, "\uF700"},
        {105, false, "\uF710"},
        {82, false, "0"},
        {57, false, std::nullopt} /* Caps Lock */,
        {55, false, std::nullopt} /* Command */,
    };
    UsKeyboardLayout layout;
    for (const auto& c : cases)
        EXPECT_EQ(layout.text(c.key, c.shift), c.text) << c.key;
    EXPECT_EQ(UsKeyboardLayout::keyFor("?"), (std::pair<VirtualKeyCode, bool>{44, true}));
    EXPECT_EQ(UsKeyboardLayout::keyFor("5"), (std::pair<VirtualKeyCode, bool>{23, false}))
        << "not the keypad";
    EXPECT_EQ(UsKeyboardLayout::keyFor("é"), std::nullopt);
}

} // namespace
} // namespace trevlin::sim
