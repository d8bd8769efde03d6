// Bringing another app's window to the front and making it key through the window server.
#pragma once

#include "platform/Identifiers.h"
#include "platform/WindowServer.h"

namespace trevlin::WindowFocus {

/// The event record that makes `window` key: the first (`phase` 1) or second (`phase` 2) of the
/// pair posted to its process.
EventRecord eventRecord(WindowNumber window, int phase);

/// Makes `pid` the frontmost process with `window` in front, then posts the pair of records that
/// make the window key. Every step is tried; a step the server refuses is skipped.
void focus(WindowServer& server, Pid pid, WindowNumber window);

} // namespace trevlin::WindowFocus
