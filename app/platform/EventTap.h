// Event-tap port: one active tap where the user's keyboard and scroll events enter the session.
//
// A platform may not be able to see every key. On X11 keys are taken with grabs, so the tap is
// told what it must see: while idle, key-downs of the idle chords only (the chords the router may
// take from idle); while capturing (a switcher, search or recording is open), every key. Key-ups
// and modifier changes are always delivered. A platform that sees every key anyway (the
// simulated desktop) delivers everything whatever it was told; the router decides as before.
#pragma once

#include "platform/Identifiers.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {

/// Event types with the platform's numeric values. The two "disabled" types are reports of the
/// server, sent through the tap's callback; they are not user input.
enum class TapEventType : std::uint32_t {
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    scrollWheel = 22,
    tapDisabledByTimeout = 0xFFFFFFFEu,
    tapDisabledByUserInput = 0xFFFFFFFFu,
};

/// Bits of an event's flags, with the platform's values.
namespace eventFlags {
inline constexpr std::uint64_t alphaShift = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t numericPad = 0x200000;
inline constexpr std::uint64_t function = 0x800000; // the Fn key ("secondary Fn")
// Device-dependent bits telling the left and right keys apart.
inline constexpr std::uint64_t leftControlDevice = 0x01;
inline constexpr std::uint64_t leftShiftDevice = 0x02;
inline constexpr std::uint64_t rightShiftDevice = 0x04;
inline constexpr std::uint64_t leftCommandDevice = 0x08;
inline constexpr std::uint64_t rightCommandDevice = 0x10;
inline constexpr std::uint64_t leftOptionDevice = 0x20;
inline constexpr std::uint64_t rightOptionDevice = 0x40;
inline constexpr std::uint64_t rightControlDevice = 0x2000;
} // namespace eventFlags

/// One event as the tap sees it. Fields that do not apply to the type are zero.
struct TapEvent {
    TapEventType type = TapEventType::keyDown;
    VirtualKeyCode keyCode = 0; // key-down, key-up, flags-changed
    bool isAutoRepeat = false;  // key-down
    std::uint64_t flags = 0;    // every type: modifier state when the event happened
    // Scroll-wheel: whole lines (mouse wheels), or points when `isContinuous` (trackpads).
    std::int64_t scrollDeltaAxis1 = 0;
    double scrollPointDeltaAxis1 = 0;
    bool scrollIsContinuous = false;

    friend bool operator==(const TapEvent&, const TapEvent&) = default;
};

enum class TapVerdict { pass, swallow };

/// A key-down the router may take while idle: a key code with exactly these modifier flags (the
/// command, option, control and shift masks; no other bit).
struct TapChord {
    VirtualKeyCode keyCode = 0;
    std::uint64_t modifierFlags = 0;

    friend auto operator<=>(const TapChord&, const TapChord&) = default;
};

/// An idle chord the platform would not give the tap: another program holds it. `holder` names
/// that program when it can be told (a window manager's name), else it is empty.
struct RefusedChord {
    TapChord chord;
    std::string holder;

    friend bool operator==(const RefusedChord&, const RefusedChord&) = default;
};

/// Called on the main thread for every event, in arrival order. The verdict of a disabling report
/// is ignored (the report is always passed on).
using TapCallback = std::function<TapVerdict(const TapEvent&)>;

class EventTap {
public:
    using Id = std::uint64_t;

    virtual ~EventTap() = default;

    /// Creates an enabled tap for key-down, key-up, flags-changed and scroll-wheel events. Empty
    /// when the system refuses (no permission, for instance).
    virtual std::optional<Id> create(TapCallback callback) = 0;
    virtual void enable(Id tap, bool enabled) = 0;
    /// False for a disabled tap and for one that no longer exists.
    virtual bool isEnabled(Id tap) = 0;
    /// Removes the tap; its callback is not called again.
    virtual void invalidate(Id tap) = 0;

    /// The key-downs the tap must deliver while it is not capturing; replaces the earlier set.
    /// Answers the chords another program holds (they are not delivered); empty when all were
    /// taken, and for a platform that sees every key. An empty set releases them all.
    virtual std::vector<RefusedChord> setIdleChords(Id tap, const std::vector<TapChord>& chords) = 0;
    /// While capturing, every key goes to the tap. Starting to capture is followed by one
    /// flags-changed event with the modifiers held at that moment, so a modifier released just
    /// before the capture began is not missed. A key-down the callback passes while capturing
    /// reaches the window the user is in after capturing ends, with its modifiers.
    virtual void setCapturing(Id tap, bool capturing) = 0;
};

} // namespace trevlin
