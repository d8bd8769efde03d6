// Whether this build has the X11 backend (windows and keyboard). Until both halves are in the
// tree the program runs on the simulated-desktop fallback.
#pragma once

#if __has_include("platform/x11/X11Desktop.h") && __has_include("platform/x11/keyboard/X11Keyboard.h") && __has_include("platform/x11/wm/WmBindings.h")
#define TREVLIN_HAS_X11_BACKEND 1
#else
#define TREVLIN_HAS_X11_BACKEND 0
#endif
