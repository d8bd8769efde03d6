// Reads the 248-byte window-server event record that asks a process to make a window key.
#pragma once

#include "platform/WindowServer.h"

#include <optional>

namespace trevlin::sim {

struct KeyFocusRecord {
    int phase = 0; // 1 for the first record of the pair, 2 for the second
    WindowNumber window = 0;
    friend bool operator==(const KeyFocusRecord&, const KeyFocusRecord&) = default;
};

/// The record's meaning, or empty when any byte differs from the layout: length byte 0xF8 at
/// 0x04, phase 1 or 2 at 0x08, sixteen 0xFF bytes from 0x20, 0x10 at 0x3A, the window number
/// (least significant byte first) at 0x3C, and zero everywhere else.
std::optional<KeyFocusRecord> decodeKeyFocusRecord(const EventRecord& record);

} // namespace trevlin::sim
