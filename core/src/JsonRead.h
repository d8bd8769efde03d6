// Small readers for the model's JSON decoders: each checks the type and range of one value and
// reports a mismatch as nullopt, so that decoders fail as a whole without throwing.
#pragma once

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace trevlin::jsonread {

// The member `key` of an object, or nullptr when it is missing.
inline const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A present member that is null counts as missing, as optional values are written by leaving
// the key out and a null from another writer means the same thing.
inline const nlohmann::json* optionalMember(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* value = member(object, key);
    return (value == nullptr || value->is_null()) ? nullptr : value;
}

inline std::optional<std::string> string(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get_ref<const std::string&>();
}

inline std::optional<bool> boolean(const nlohmann::json& value) {
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

// A whole number in 0 … max. A number written with a fraction part that is zero (48.0) counts
// as whole; any other fraction, a negative number or one above max does not.
inline std::optional<std::uint64_t> unsignedInteger(const nlohmann::json& value,
                                                    std::uint64_t max) {
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        if (v <= max) return v;
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        if (v >= 0 && static_cast<std::uint64_t>(v) <= max) return static_cast<std::uint64_t>(v);
        return std::nullopt;
    }
    if (value.is_number_float()) {
        double v = value.get<double>();
        // Written so that NaN fails every comparison; max is at most 2^32 here, exactly
        // representable, so the cast below is in range.
        if (!(v >= 0.0 && v <= static_cast<double>(max)) || std::floor(v) != v) return std::nullopt;
        return static_cast<std::uint64_t>(v);
    }
    return std::nullopt;
}

// Parses JSON text without throwing; nullopt for text that is not one JSON value.
inline std::optional<nlohmann::json> parse(std::string_view text) {
    try {
        nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

// Compact JSON text. Text that is not well-formed UTF-8 is written with U+FFFD in its place
// instead of failing, because a title from the platform is not ours to reject.
inline std::string dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace trevlin::jsonread
