// Window-server port: the window list, Spaces, window activation, event records, the system's
// symbolic hotkeys and the Secure Input state.
#pragma once

#include "platform/Accessibility.h"
#include "platform/Geometry.h"
#include "platform/Identifiers.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {

/// One entry of the window list. Fields the server left out (or gave in another shape) are empty;
/// the reader picks its own defaults.
struct WindowListEntry {
    std::optional<WindowNumber> number;
    std::optional<Pid> ownerPid;
    std::optional<std::int64_t> layer;
    std::optional<Rect> bounds; // top-left origin, y downward, as the window server reports it
    std::optional<double> alpha;
    std::optional<bool> isOnscreen;
    std::optional<std::string> ownerName;

    friend bool operator==(const WindowListEntry&, const WindowListEntry&) = default;
};

/// The Spaces of one display: the one shown now and all of them.
struct DisplaySpaces {
    std::string displayIdentifier;
    std::optional<SpaceId> currentSpace; // empty when the server's entry could not be read
    std::vector<SpaceId> spaces;

    friend bool operator==(const DisplaySpaces&, const DisplaySpaces&) = default;
};

/// The window server's synthetic event record, posted to a process to make one of its windows key.
inline constexpr std::size_t eventRecordSize = 248;
using EventRecord = std::array<std::uint8_t, eventRecordSize>;

class WindowServer {
public:
    virtual ~WindowServer() = default;

    /// Every window the server knows, on screen or not, front to back. Empty (no list at all) when
    /// the list could not be read, so that a failed read never reads as "no windows".
    virtual std::optional<std::vector<WindowListEntry>> windowList() = 0;
    /// One entry per display. Empty on failure.
    virtual std::vector<DisplaySpaces> displaySpaces() = 0;
    /// The Spaces a window belongs to; empty for none or on failure.
    virtual std::vector<SpaceId> spacesOfWindow(WindowNumber window) = 0;

    /// The window number behind a window element. Empty on failure; 0 is possible and means none.
    virtual std::optional<WindowNumber> windowNumber(Element window) = 0;

    /// Makes a process frontmost, with `window` in front when it is not 0. False when the process
    /// cannot be found or refuses.
    virtual bool makeFrontmost(Pid pid, WindowNumber window) = 0;
    /// Posts an event record to a process. False when the process cannot be found.
    virtual bool postEventRecord(Pid pid, const EventRecord& record) = 0;

    /// Turns one system shortcut on or off; it stays so after this process ends. False on failure.
    virtual bool setSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey, bool enabled) = 0;
    /// Whether a system shortcut is on; empty when it cannot be read.
    virtual std::optional<bool> isSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey) = 0;

    /// Whether Secure Input keeps typed keys from the event taps.
    virtual bool isSecureInputEnabled() = 0;
    /// The process holding Secure Input, when the session says so.
    virtual std::optional<Pid> secureInputHolder() = 0;
};

} // namespace trevlin
