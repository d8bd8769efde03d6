// Whether a client of our own can grab Alt-Tab: the window manager holds it while its binding is
// in force.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <xcb/xcb.h>

namespace trevlin::testing {

inline constexpr std::uint8_t tabKeycode = 23;

/// The window manager reloads its bindings some time after being asked, so this waits up to three seconds for
/// `expected`, and answers what it last saw.
inline bool altTabGrabbable(const std::string& display, bool expected) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    bool grabbable = !expected;
    for (int i = 0; i < 150 && grabbable != expected; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_grab_key_checked(c, 0, root, XCB_MOD_MASK_1, tabKeycode,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        grabbable = error == nullptr;
        std::free(error);
        if (grabbable) xcb_ungrab_key(c, tabKeycode, root, XCB_MOD_MASK_1);
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return grabbable;
}

} // namespace trevlin::testing
