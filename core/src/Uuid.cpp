// Random UUIDs and their text form.
#include "trevlin/Uuid.h"

#include <mutex>
#include <random>

namespace trevlin {

namespace {

// These are the offsets of the four hyphens in the 36-character 8-4-4-4-12 text form.
constexpr bool isHyphenPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

// Returns -1 for any character that is not a hex digit; the caller checks for it.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

Uuid Uuid::random() {
    // One generator per process, seeded from the system's entropy source; the mutex keeps
    // concurrent callers from sharing its state unsafely.
    static std::mutex mutex;
    // A function-local static, so it is initialized once, thread-safely, from eight entropy words.
    static std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(),
                           device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    Uuid uuid;
    {
        std::lock_guard lock(mutex);
        // Two 64-bit draws fill the 16 bytes, lowest byte of each word first.
        for (std::size_t i = 0; i < 16; i += 8) {
            std::uint64_t word = generator();
            for (std::size_t j = 0; j < 8; ++j) {
                uuid.bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
            }
        }
    }
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40); // version 4
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuid;
}

// Writes uppercase hex digits, with a hyphen before bytes 4, 6, 8 and 10, giving 36 characters.
std::string Uuid::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

// Accepts hex digits in either case, so it reads back uuidString's output. Pairs start at offsets
// 0, 2, 4, 6, 9, ... 34, so text[i + 1] always stays inside the 36 characters.
std::optional<Uuid> Uuid::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid uuid;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < 36;) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int high = hexValue(text[i]);
        int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // For example, "4F" gives high 4 and low 15, which is byte 0x4F.
        uuid.bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return uuid;
}

} // namespace trevlin
