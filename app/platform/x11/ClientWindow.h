// What the backend knows about one managed client window, kept current by property and
// structure notifications, and the pure rules that turn it into the ports' vocabulary (layer,
// subrole, minimized, on screen).
#pragma once

#include "platform/Geometry.h"
#include "platform/Identifiers.h"
#include "platform/x11/XcbAtoms.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trevlin::x11 {

enum class WindowType {
    normal, dialog, utility, toolbar, menu, tooltip, notification, splash, dock, desktop, other
};

/// `_NET_WM_DESKTOP` of a window on every desktop.
inline constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

struct ClientWindow {
    xcb_window_t id = XCB_WINDOW_NONE;
    /// The app it belongs to (a real pid, or a negative stand-in for a group without one).
    Pid appPid = 0;

    // Read once when the window appears: they name the app, and apps do not change them.
    std::optional<Pid> netPid;
    std::optional<std::string> machine;
    std::string instance, wmClass;
    xcb_window_t leader = XCB_WINDOW_NONE;

    // Kept current by PropertyNotify.
    std::optional<std::string> netName; // _NET_WM_NAME
    std::optional<std::string> wmName;  // WM_NAME
    xcb_window_t transientFor = XCB_WINDOW_NONE;
    std::optional<WindowType> declaredType;
    bool stateHidden = false, stateAbove = false, stateBelow = false, skipTaskbar = false;
    std::optional<std::uint32_t> icccmState; // WM_STATE: 1 normal, 3 iconic
    std::optional<std::uint32_t> desktop;
    double opacity = 1.0;
    std::uint32_t frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;

    // Kept current by structure notifications; geometry is re-read when marked stale.
    bool mapped = false;
    Rect clientRect; // in root coordinates, without the frame
    bool geometryStale = true;

    /// The minimized state last reported to observers.
    bool reportedMinimized = false;

    std::string title() const;
    WindowType type() const;
    /// Iconic by EWMH or ICCCM, whoever minimized it.
    bool isIconic() const;
    /// The frame's rectangle: the client's grown by `_NET_FRAME_EXTENTS`.
    Rect bounds() const;
    /// Window-server layer: 0 for ordinary windows (also below others), 3 (floating) for
    /// always-on-top windows and palettes, higher for docks, menus and notifications, negative
    /// for the desktop.
    std::int64_t layer() const;
    /// Normal windows are standard windows, dialogs dialogs; palettes float; docks, desktops,
    /// menus, tooltips, notifications, splash screens and windows kept off the taskbar have a
    /// subrole that is never admitted.
    std::string_view subrole() const;
    /// The app's main kind of window: a normal window that is no other window's helper.
    bool isMain() const;
    /// A window a person would call one of the app's windows (decides whether the app is a
    /// regular one).
    bool isAppWindow() const;
    bool isOnDesktop(std::optional<std::uint32_t> current) const;

    /// Stores one property read (`reply` null: absent or unreadable). False for an atom this
    /// struct does not keep.
    bool apply(const Atoms& atoms, xcb_atom_t property, const xcb_get_property_reply_t* reply);
};

} // namespace trevlin::x11
