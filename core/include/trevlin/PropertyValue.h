// A property-list value: the kinds of data a preferences domain can hold (Boolean, integer, real,
// text, date, array, dictionary), plus the ISO-8601 text form of dates used when they are stored.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace trevlin {

class PropertyValue {
public:
    using Date = std::chrono::system_clock::time_point;
    using Array = std::vector<PropertyValue>;
    using Dictionary = std::map<std::string, PropertyValue, std::less<>>;

    enum class Kind { boolean, integer, real, text, date, array, dictionary };

    PropertyValue() : storage_(false) {}
    PropertyValue(bool value) : storage_(value) {}
    // Every integer type is held as a signed 64-bit integer.
    template <std::integral I>
    requires(!std::same_as<I, bool>) PropertyValue(I value)
        : storage_(static_cast<std::int64_t>(value)) {}
    PropertyValue(double value) : storage_(value) {}
    PropertyValue(std::string value) : storage_(std::move(value)) {}
    PropertyValue(std::string_view value) : storage_(std::string(value)) {}
    PropertyValue(const char* value) : storage_(std::string(value)) {}
    PropertyValue(Date value) : storage_(value) {}
    PropertyValue(Array value) : storage_(std::move(value)) {}
    PropertyValue(Dictionary value) : storage_(std::move(value)) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }

    // Exact-kind accessors: null when the value holds another kind.
    const bool* boolean() const { return std::get_if<bool>(&storage_); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&storage_); }
    const double* real() const { return std::get_if<double>(&storage_); }
    const std::string* text() const { return std::get_if<std::string>(&storage_); }
    const Date* date() const { return std::get_if<Date>(&storage_); }
    const Array* array() const { return std::get_if<Array>(&storage_); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&storage_); }

    // Numeric reads that cross between the two number kinds the way a property list does:
    // an integer reads as a real, and a real reads as an integer only when it is one exactly.
    std::optional<double> number() const;
    std::optional<std::int64_t> exactInteger() const;

    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;

private:
    // The order of the alternatives matches Kind.
    std::variant<bool, std::int64_t, double, std::string, Date, Array, Dictionary> storage_;
};

// "2024-05-01T12:34:56.123456789Z": UTC, with the full fraction of the clock so a date survives
// a round trip exactly.
std::string formatISO8601(PropertyValue::Date date);

// Reads "YYYY-MM-DDTHH:MM:SS", an optional fraction of any length, and "Z" or an offset
// "+HH:MM" / "-HH:MM". Anything else (or an impossible date) gives nothing.
std::optional<PropertyValue::Date> parseISO8601(std::string_view text);

} // namespace trevlin
