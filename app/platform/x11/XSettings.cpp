// Reading the XSETTINGS wire format.
#include "platform/x11/XSettings.h"

namespace trevlin::x11 {

namespace {

// A forward-only cursor over the property bytes. Every read first checks what is left, so a short
// buffer yields false or empty instead of reading past the end, and `at_` moves only when a read
// succeeds.
class Reader {
public:
    Reader(std::span<const std::uint8_t> data, bool bigEndian) : data_(data), big_(bigEndian) {}

    bool skip(std::size_t n) {
        // Written as `n > size - at_` rather than `at_ + n > size`: `at_` never passes the size,
        // so the subtraction cannot wrap, and a huge `n` cannot overflow the sum.
        if (n > data_.size() - at_) return false;
        at_ += n;
        return true;
    }
    std::optional<std::uint32_t> card(std::size_t bytes) {
        if (bytes > data_.size() - at_) return std::nullopt;
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            // Big-endian takes the bytes in order; little-endian takes them from the last one
            // back. For example, bytes 01 02 read as 0x0102 big-endian and as 0x0201
            // little-endian.
            const std::uint32_t b = data_[at_ + (big_ ? i : bytes - 1 - i)];
            v = (v << 8) | b;
        }
        at_ += bytes;
        return v;
    }
    std::optional<std::string_view> text(std::size_t n) {
        if (n > data_.size() - at_) return std::nullopt;
        std::string_view s(reinterpret_cast<const char*>(data_.data() + at_), n);
        at_ += n;
        return s;
    }

private:
    std::span<const std::uint8_t> data_;
    bool big_;
    std::size_t at_ = 0;
};

// Rounds up to a multiple of four, e.g. 5 becomes 8 and 8 stays 8.
std::size_t padded(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

} // namespace

std::optional<std::int32_t> xsettingsInteger(std::span<const std::uint8_t> property,
                                             std::string_view name) {
    // Byte 0 is the byte order: 1 reads big-endian, 0 reads little-endian, and any other value is
    // rejected.
    if (property.empty() || property[0] > 1) return std::nullopt;
    Reader r(property, property[0] == 1);
    // The check only asks whether the optional holds a value, so a serial of 0 still passes.
    if (!r.skip(4) || !r.card(4)) return std::nullopt; // byte order and padding, serial
    const auto count = r.card(4);
    if (!count) return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto type = r.card(1);
        if (!type || !r.skip(1)) return std::nullopt;
        const auto nameLength = r.card(2);
        if (!nameLength) return std::nullopt;
        const auto settingName = r.text(*nameLength);
        // The name is padded to four bytes and followed by the setting's own serial, which is read
        // and discarded.
        if (!settingName || !r.skip(padded(*nameLength) - *nameLength) || !r.card(4))
            return std::nullopt;
        switch (*type) {
        case 0: { // integer
            const auto value = r.card(4);
            if (!value) return std::nullopt;
            // The first integer setting with a matching name wins. Its bits are reinterpreted as
            // signed, so 0xFFFFFFFF gives -1.
            if (*settingName == name) return static_cast<std::int32_t>(*value);
            break;
        }
        case 1: { // string
            const auto length = r.card(4);
            // The string's length excludes its padding, so the skip rounds it up.
            if (!length || !r.skip(padded(*length))) return std::nullopt;
            break;
        }
        case 2: // colour: four 16-bit channels
            if (!r.skip(8)) return std::nullopt;
            break;
        default:
            return std::nullopt; // an unknown type's size is unknown: nothing after it is safe
        }
    }
    // Reached when all `count` settings were read and none matched.
    return std::nullopt;
}

std::optional<bool> xsettingsEnableAnimations(std::span<const std::uint8_t> property) {
    // The Net name is asked first; any non-zero integer means animations are on.
    for (std::string_view name : {"Net/EnableAnimations", "Gtk/EnableAnimations"})
        if (auto value = xsettingsInteger(property, name)) return *value != 0;
    return std::nullopt;
}

} // namespace trevlin::x11
