// The running build from the generated header, and the reading of its build number.
#include "support/RunningBuild.h"

#include "BuildVersion.h"

#include <charconv>

namespace trevlin {

namespace {

std::optional<std::string> nonEmpty(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

} // namespace

RunningBuild RunningBuild::current() {
    return RunningBuild{nonEmpty(TREVLIN_PROJECT_VERSION), nonEmpty(TREVLIN_BUILD_NUMBER)};
}

std::optional<std::int64_t> RunningBuild::parseBuildNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // The digits are read as a magnitude so that the most negative value still fits.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX);
    if (negative) {
        if (magnitude > limit + 1) return std::nullopt;
        return magnitude == limit + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > limit) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<std::int64_t> RunningBuild::buildNumber() const {
    if (!build) return std::nullopt;
    return parseBuildNumber(*build);
}

std::string RunningBuild::displayVersion() const {
    return version.value_or("unknown");
}

} // namespace trevlin
