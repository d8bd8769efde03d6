// A stable sort of (key, index) records by unsigned key, for ordering large snapshots: a
// least-significant-digit radix sort that only runs as many 11-bit passes as the largest key
// needs, so a snapshot of recency stamps sorts in two or three linear passes.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace trevlin::detail {

struct KeyedIndex {
    std::uint64_t key;
    std::uint32_t index;
};

// Sorts ascending by key; equal keys keep their order. `scratch` is reused between passes.
inline void stableSortByKey(std::vector<KeyedIndex>& records) {
    const std::size_t n = records.size();
    if (n < 64) {
        // Small lists: a merge-based stable sort beats setting up the passes.
        std::stable_sort(records.begin(), records.end(),
                         [](const KeyedIndex& a, const KeyedIndex& b) { return a.key < b.key; });
        return;
    }
    std::uint64_t maxKey = 0;
    for (const KeyedIndex& r : records)
        maxKey = std::max(maxKey, r.key);

    constexpr unsigned digitBits = 11;
    constexpr std::size_t buckets = std::size_t{1} << digitBits;
    const unsigned keyBits = static_cast<unsigned>(std::bit_width(maxKey));
    std::vector<KeyedIndex> scratch(n);
    std::array<std::uint32_t, buckets> counts;
    for (unsigned shift = 0; shift < keyBits; shift += digitBits) {
        counts.fill(0);
        for (const KeyedIndex& r : records)
            ++counts[(r.key >> shift) & (buckets - 1)];
        // A pass where every key has the same digit would only copy.
        if (std::find(counts.begin(), counts.end(), n) != counts.end()) continue;
        std::uint32_t total = 0;
        for (std::uint32_t& c : counts) {
            std::uint32_t count = c;
            c = total;
            total += count;
        }
        for (const KeyedIndex& r : records)
            scratch[counts[(r.key >> shift) & (buckets - 1)]++] = r;
        records.swap(scratch);
    }
}

} // namespace trevlin::detail
