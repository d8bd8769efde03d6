// X keycodes to stored key codes and back, and what held modifier keys mean on Linux.
#include "platform/EventTap.h"
#include "platform/x11/keyboard/ModifierRoles.h"
#include "platform/x11/keyboard/PositionalKeys.h"
#include "trevlin/KeyCode.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace trevlin::x11 {
namespace {

// Each stored code is checked in both directions, so a table that is right one way only still
// fails; the streamed value names the failing case.
TEST(KeyboardPositions, TheKeysTrevlinUsesSitWhereTheStoredCodesSayAndRoundTrip) {
    // X keycode = evdev + 8.
    struct Case {
        std::uint8_t x;
        VirtualKeyCode stored;
    };
    const Case cases[] = {
        {23, KeyCode::tab},
        {49, KeyCode::grave},
        {65, KeyCode::space},
        {36, KeyCode::returnKey},
        {9, KeyCode::escape},
        {22, KeyCode::deleteKey},
        {59, KeyCode::comma},
        {60, KeyCode::period},
        {111, KeyCode::up},
        {116, KeyCode::down},
        {112, KeyCode::pageUp},
        {117, KeyCode::pageDown},
        {119, KeyCode::forwardDelete},
        {38, 0},   // A
        {34, 33},  // the key right of P (ü on a German layout)
        {64, 55},  // left Alt: Command
        {108, 54}, // right Alt: right Command
        {133, 58}, // left Super: Option
        {134, 61}, // right Super: right Option
    };
    // fromXKeycode must give the stored code and toXKeycode must give the X keycode back, so one
    // row proves both lookups.
    for (const Case& c : cases) {
        EXPECT_EQ(PositionalKeys::fromXKeycode(c.x), c.stored) << int(c.x);
        EXPECT_EQ(PositionalKeys::toXKeycode(c.stored), c.x) << c.stored;
    }
    // Digits are checked only from X to stored. Digit 1 maps to keycode 10 and digit 9 to 18, and
    // 0 comes after them at 19.
    for (int digit = 0; digit < 10; ++digit) {
        const std::uint8_t x = static_cast<std::uint8_t>(digit == 0 ? 19 : 9 + digit);
        EXPECT_EQ(PositionalKeys::fromXKeycode(x),
                  KeyCode::digits[static_cast<std::size_t>(digit)]);
    }
    // Keycodes outside the table, such as 0 and 255, give no stored code. A stored code without an
    // X key, here 63, gives no keycode.
    EXPECT_EQ(PositionalKeys::fromXKeycode(0), std::nullopt);
    EXPECT_EQ(PositionalKeys::fromXKeycode(255), std::nullopt);
    EXPECT_EQ(PositionalKeys::toXKeycode(63), std::nullopt) << "Fn has no key on X11";
}

TEST(KeyboardPositions, AltIsCommandSuperIsOptionAndAltGrIsNothing) {
    using namespace eventFlags;
    EXPECT_EQ(ModifierRoles::ofKeysym(XKB_KEY_Alt_L), ModifierRole::leftCommand);
    EXPECT_EQ(ModifierRoles::ofKeysym(XKB_KEY_Alt_R), ModifierRole::rightCommand);
    EXPECT_EQ(ModifierRoles::ofKeysym(XKB_KEY_Super_R), ModifierRole::rightOption);
    // AltGr and plain letters have no role, so they never count as a held modifier.
    EXPECT_EQ(ModifierRoles::ofKeysym(XKB_KEY_ISO_Level3_Shift), std::nullopt);
    EXPECT_EQ(ModifierRoles::ofKeysym(XKB_KEY_a), std::nullopt);

    using R = ModifierRole;
    // Each role sets its generic flag plus one flag for its side. Both Alt keys share the one
    // command flag, and an empty set gives zero.
    EXPECT_EQ(ModifierRoles::flagsOf({R::leftCommand}), command | leftCommandDevice);
    EXPECT_EQ(ModifierRoles::flagsOf({R::leftCommand, R::rightCommand}),
              command | leftCommandDevice | rightCommandDevice);
    EXPECT_EQ(ModifierRoles::flagsOf({R::rightOption, R::leftShift}),
              option | rightOptionDevice | shift | leftShiftDevice);
    EXPECT_EQ(ModifierRoles::flagsOf({}), 0u);

    // Control, Shift and a Command with Escape pass even when the Command is the right one;
    // leaving out Shift, or Tab in place of Escape, does not.
    EXPECT_TRUE(ModifierRoles::isPanicChord({R::leftControl, R::rightCommand, R::leftShift},
                                            XKB_KEY_Escape));
    EXPECT_FALSE(ModifierRoles::isPanicChord({R::leftControl, R::leftCommand}, XKB_KEY_Escape));
    EXPECT_FALSE(
        ModifierRoles::isPanicChord({R::leftControl, R::leftCommand, R::leftShift}, XKB_KEY_Tab));
}

} // namespace
} // namespace trevlin::x11
