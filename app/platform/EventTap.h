// Event-tap port: one active tap where the user's keyboard and scroll events enter the session.
#pragma once

#include "platform/Identifiers.h"

#include <cstdint>
#include <functional>
#include <optional>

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
};

} // namespace trevlin
