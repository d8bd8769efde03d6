// The window server's front-process call and the key-window event records.
#include "tracking/WindowFocus.h"

#include <cstddef>

namespace trevlin::WindowFocus {

EventRecord eventRecord(WindowNumber window, int phase) {
    EventRecord record{};
    record[0x04] = 0xF8; // the record's length
    record[0x08] = static_cast<std::uint8_t>(phase);
    for (std::size_t i = 0x20; i < 0x30; ++i)
        record[i] = 0xFF;
    record[0x3A] = 0x10;
    for (std::size_t i = 0; i < 4; ++i)
        record[0x3C + i] = static_cast<std::uint8_t>(window >> (8 * i));
    return record;
}

void focus(WindowServer& server, Pid pid, WindowNumber window) {
    server.makeFrontmost(pid, window);
    // The front-process call alone leaves key focus where it was inside the app; the pair of
    // records moves it to the window we brought forward.
    server.postEventRecord(pid, eventRecord(window, 1));
    server.postEventRecord(pid, eventRecord(window, 2));
}

} // namespace trevlin::WindowFocus
