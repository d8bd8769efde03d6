// Hash combining shared by the model's value types, so that equal values hash equal and fields
// are mixed in declaration order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace trevlin {

class HashCombine {
public:
    // Mixes one more value into the running hash (boost-style golden-ratio mix, widened to 64
    // bits).
    void addRaw(std::size_t h) {
        state_ ^= h + 0x9e3779b97f4a7c15ULL + (state_ << 6) + (state_ >> 2);
    }

    template <typename T>
    void add(const T& value) {
        addRaw(std::hash<T>{}(value));
    }

    void add(std::string_view text) { addRaw(std::hash<std::string_view>{}(text)); }

    // An absent optional adds a 0 marker, a present one a 1 marker followed by its value, so
    // that "absent" and "present with a zero value" differ.
    template <typename T>
    void add(const std::optional<T>& value) {
        if (!value) {
            addRaw(0);
            return;
        }
        addRaw(1);
        add(*value);
    }

    std::size_t value() const { return state_; }

private:
    std::size_t state_ = 0;
};

} // namespace trevlin
