// Building `_XSETTINGS_SETTINGS` property data, as a settings daemon writes it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace trevlin::testing {

struct XSetting {
    std::string name;
    std::variant<std::int32_t, std::string> value; // an integer or a string
};

inline std::vector<std::uint8_t> xsettingsBytes(const std::vector<XSetting>& settings,
                                                bool bigEndian = false) {
    std::vector<std::uint8_t> out;
    auto card = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
            out.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    auto text = [&](const std::string& s) {
        out.insert(out.end(), s.begin(), s.end());
        while (out.size() % 4)
            out.push_back(0);
    };
    out.push_back(bigEndian ? 1 : 0);
    out.insert(out.end(), 3, 0);
    card(7, 4); // serial
    card(static_cast<std::uint32_t>(settings.size()), 4);
    for (const auto& s : settings) {
        out.push_back(std::holds_alternative<std::int32_t>(s.value) ? 0 : 1);
        out.push_back(0);
        card(static_cast<std::uint32_t>(s.name.size()), 2);
        text(s.name);
        card(0, 4); // last change serial
        if (auto* i = std::get_if<std::int32_t>(&s.value)) {
            card(static_cast<std::uint32_t>(*i), 4);
        } else {
            const auto& str = std::get<std::string>(s.value);
            card(static_cast<std::uint32_t>(str.size()), 4);
            text(str);
        }
    }
    return out;
}

} // namespace trevlin::testing
