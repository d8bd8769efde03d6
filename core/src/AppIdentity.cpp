// The identity key of a running app.
#include "trevlin/AppIdentity.h"

#include "trevlin/TextCompare.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unicode/utf8.h>

namespace trevlin::AppIdentity {

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[byte >> 4];
    out += hex[byte & 0x0F];
}

// Well-formed text without '%' stays as it is. Anything else is percent-escaped: '%' and every
// byte of an ill-formed sequence become "%XX". An escaped key always holds a '%' and an
// unescaped one never does, and the escaping can be undone, so no two identities share a key.
std::string storable(std::string raw) {
    if (raw.find('%') == std::string::npos && isValidUtf8(raw)) return raw;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(
        raw.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
    std::string out;
    out.reserve(raw.size() + 16);
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || c == '%') {
            for (std::int32_t b = start; b < i; ++b)
                appendEscaped(out, bytes[b]);
        } else {
            out.append(raw, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
        }
    }
    // Beyond what ICU can walk (2 GiB): escaped byte by byte.
    for (std::size_t b = static_cast<std::size_t>(length); b < raw.size(); ++b)
        appendEscaped(out, bytes[b]);
    return out;
}

std::string composed(std::optional<std::string_view> bundleID,
                     std::optional<std::string_view> executablePath,
                     std::optional<std::string_view> name) {
    if (bundleID && !bundleID->empty()) return std::string(*bundleID);
    const bool hasName = name && !name->empty();
    if (executablePath && !executablePath->empty()) {
        // Apps without a bundle identifier (command-line tools, scripts) are told apart by
        // where they run from; the name separates several apps behind one interpreter.
        std::string result = "exe:";
        result += *executablePath;
        if (hasName) {
            result += '#';
            result += *name;
        }
        return result;
    }
    if (hasName) return "name:" + std::string(*name);
    return {};
}

} // namespace

std::string key(std::optional<std::string_view> bundleID,
                std::optional<std::string_view> executablePath,
                std::optional<std::string_view> name) {
    return storable(composed(bundleID, executablePath, name));
}

} // namespace trevlin::AppIdentity
