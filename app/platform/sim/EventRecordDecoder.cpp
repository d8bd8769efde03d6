// Strict decoding: a record with any unexpected byte is treated as noise and changes nothing.
#include "platform/sim/EventRecordDecoder.h"

namespace trevlin::sim {

std::optional<KeyFocusRecord> decodeKeyFocusRecord(const EventRecord& record) {
    // Every byte of the record is checked, so the loop runs the full record length. Only 0x3C to
    // 0x3F accept any value, because they carry the window number. The first byte outside its slot
    // rejects the whole record.
    for (std::size_t i = 0; i < record.size(); ++i) {
        const std::uint8_t b = record[i];
        bool fits = false;
        if (i == 0x04)
            fits = b == 0xF8;
        else if (i == 0x08)
            fits = b == 0x01 || b == 0x02;
        else if (i >= 0x20 && i < 0x30)
            fits = b == 0xFF;
        else if (i == 0x3A)
            fits = b == 0x10;
        else if (i >= 0x3C && i < 0x40)
            fits = true;
        else
            fits = b == 0;
        if (!fits) return std::nullopt;
    }
    // The window number is assembled least significant byte first. For example, bytes 0x34 0x12
    // 0x00 0x00 at 0x3C give 0x1234.
    const WindowNumber window = static_cast<WindowNumber>(record[0x3C]) |
                                static_cast<WindowNumber>(record[0x3D]) << 8 |
                                static_cast<WindowNumber>(record[0x3E]) << 16 |
                                static_cast<WindowNumber>(record[0x3F]) << 24;
    // The phase is byte 0x08, which the loop has already limited to 1 or 2.
    return KeyFocusRecord{record[0x08], window};
}

} // namespace trevlin::sim
