// The atoms the windows backend speaks (EWMH, ICCCM and one of its own), interned in one batch.
#pragma once

#include <xcb/xcb.h>

namespace trevlin::x11 {

#define TREVLIN_X11_ATOMS(X)                                                                      \
    X(_NET_SUPPORTED) X(_NET_CLIENT_LIST) X(_NET_CLIENT_LIST_STACKING) X(_NET_ACTIVE_WINDOW)      \
    X(_NET_CURRENT_DESKTOP) X(_NET_NUMBER_OF_DESKTOPS) X(_NET_WORKAREA) X(_NET_WM_PID)            \
    X(_NET_WM_NAME) X(UTF8_STRING) X(WM_CLIENT_LEADER) X(_NET_WM_WINDOW_TYPE)                      \
    X(_NET_WM_WINDOW_TYPE_NORMAL) X(_NET_WM_WINDOW_TYPE_DIALOG) X(_NET_WM_WINDOW_TYPE_UTILITY)    \
    X(_NET_WM_WINDOW_TYPE_TOOLBAR) X(_NET_WM_WINDOW_TYPE_MENU) X(_NET_WM_WINDOW_TYPE_DROPDOWN_MENU) \
    X(_NET_WM_WINDOW_TYPE_POPUP_MENU) X(_NET_WM_WINDOW_TYPE_TOOLTIP)                              \
    X(_NET_WM_WINDOW_TYPE_NOTIFICATION) X(_NET_WM_WINDOW_TYPE_SPLASH) X(_NET_WM_WINDOW_TYPE_DOCK) \
    X(_NET_WM_WINDOW_TYPE_DESKTOP) X(_NET_WM_WINDOW_TYPE_COMBO) X(_NET_WM_WINDOW_TYPE_DND)        \
    X(_NET_WM_STATE) X(_NET_WM_STATE_HIDDEN) X(_NET_WM_STATE_ABOVE) X(_NET_WM_STATE_BELOW)        \
    X(_NET_WM_STATE_SKIP_TASKBAR) X(WM_STATE) X(_NET_WM_DESKTOP) X(_NET_WM_WINDOW_OPACITY)        \
    X(_NET_FRAME_EXTENTS) X(_NET_WM_ICON) X(WM_CHANGE_STATE) X(_NET_CLOSE_WINDOW)                 \
    X(_NET_RESTACK_WINDOW) X(_TREVLIN_TIMESTAMP) X(_XSETTINGS_SETTINGS) X(MANAGER)

struct Atoms {
#define TREVLIN_X11_ATOM_FIELD(name) xcb_atom_t name = XCB_ATOM_NONE;
    TREVLIN_X11_ATOMS(TREVLIN_X11_ATOM_FIELD)
#undef TREVLIN_X11_ATOM_FIELD

    /// Interns every atom with one round trip. False when any of them failed.
    bool intern(xcb_connection_t* connection);
};

} // namespace trevlin::x11
