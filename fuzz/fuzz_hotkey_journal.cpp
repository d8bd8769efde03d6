// Arbitrary bytes as a hotkey journal: the reader must never crash or throw, and whatever it
// accepts must survive a write and read back unchanged.
#include "trevlin/HotKeyJournal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using trevlin::HotKeyJournal;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto entry = HotKeyJournal::parse(bytes);
    if (!entry) return 0;
    const auto again = HotKeyJournal::parse(HotKeyJournal::encode(*entry));
    if (!again || !(*again == *entry)) std::abort();
    return 0;
}
