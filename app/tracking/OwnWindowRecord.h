// Recency stamps of one of Trevlin's own windows (preferences, issue report).
#pragma once

#include <cstdint>

namespace trevlin {

struct OwnWindowRecord {
    std::int64_t order = 0;
    std::int64_t lastUsed = 0;

    friend bool operator==(const OwnWindowRecord&, const OwnWindowRecord&) = default;
};

} // namespace trevlin
