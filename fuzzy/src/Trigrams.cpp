// Trigram sets and the shared-window count.
#include "fuzzy/Trigrams.h"

#include <algorithm>

namespace trevlin {

namespace {
// Any window holding this byte is skipped both when a set is built and when a candidate is
// counted, so no trigram spans two words.
constexpr std::uint8_t space = 0x20;
constexpr std::size_t trigramLength = 3;
constexpr std::ptrdiff_t windowsPerEdit = 3; // one edited byte can spoil three windows
} // namespace

// Sorting and then removing duplicates leaves each key once and in order, which the binary search
// in containsKey needs. Each key then sets the bit that filterBit picks: bit >> 6 chooses the
// 64-bit word and bit & 63 the bit inside it, so bit 70 lands in word 1 at bit 6.
TrigramSet::TrigramSet(std::vector<std::uint32_t> keys) : keys_(std::move(keys)) {
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
    for (const std::uint32_t key : keys_) {
        const std::size_t bit = filterBit(key);
        filter_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    }
}

bool TrigramSet::containsKey(std::uint32_t key) const {
    return std::binary_search(keys_.begin(), keys_.end(), key);
}

// Each run of three consecutive bytes with no space becomes one key, and n bytes give at most n -
// 2 windows, hence the reserve. For "ab cd" all three windows hold the space, so the set comes out
// empty.
TrigramSet computeTrigrams(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < trigramLength) return {};
    std::vector<std::uint32_t> keys;
    keys.reserve(bytes.size() - 2);
    for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
        const std::uint8_t a = bytes[i], b = bytes[i + 1], c = bytes[i + 2];
        if (a == space || b == space || c == space) continue;
        keys.push_back(trigramHash(a, b, c));
    }
    return TrigramSet(std::move(keys));
}

// Counts matching windows, not distinct trigrams, so a query trigram that the candidate repeats is
// counted once per occurrence.
std::size_t countSharedTrigrams(std::span<const std::uint8_t> candidateBytes,
                                const TrigramSet& queryTrigrams) {
    if (candidateBytes.size() < trigramLength || queryTrigrams.empty()) return 0;
    std::size_t shared = 0;
    for (std::size_t i = 0; i + 2 < candidateBytes.size(); ++i) {
        const std::uint8_t a = candidateBytes[i], b = candidateBytes[i + 1],
                           c = candidateBytes[i + 2];
        if (a == space || b == space || c == space) continue;
        if (queryTrigrams.contains(trigramHash(a, b, c))) ++shared;
    }
    return shared;
}

// Gives the same answer as comparing countSharedTrigrams with needed, but stops as soon as the
// answer is known. A non-positive needed passes even an empty candidate.
bool hasSharedTrigrams(std::span<const std::uint8_t> candidateBytes,
                       const TrigramSet& queryTrigrams, std::ptrdiff_t needed) {
    if (needed <= 0) return true;
    if (candidateBytes.size() < trigramLength || queryTrigrams.empty()) return false;
    const std::size_t windows = candidateBytes.size() - 2;
    if (static_cast<std::ptrdiff_t>(windows) < needed) return false;
    // Most windows fail the set's one-bit filter; the rest of the test (spaces, the exact key)
    // runs only for those that pass it. The key rolls along: each step shifts one byte in.
    const std::uint8_t* const bytes = candidateBytes.data();
    // The seed holds bytes 0 and 1 above a zero low byte. Each step shifts the oldest byte out and
    // puts the new third byte at bits 16 to 23, so at step i the key packs bytes i, i+1 and i+2
    // from low to high.
    std::uint32_t key = trigramHash(0, bytes[0], bytes[1]);
    std::ptrdiff_t shared = 0;
    for (std::size_t i = 0; i < windows; ++i) {
        key = (key >> 8) | (std::uint32_t{bytes[i + 2]} << 16);
        if (!queryTrigrams.mayContain(key)) continue;
        const std::uint8_t a = bytes[i], b = bytes[i + 1], c = bytes[i + 2];
        if (a == space || b == space || c == space) continue;
        if (queryTrigrams.contains(key) && ++shared >= needed) return true;
        // Even if every window left matched, too few would be shared.
        if (shared + static_cast<std::ptrdiff_t>(windows - i - 1) < needed) return false;
    }
    return false;
}

// An empty query lets every candidate through. Otherwise each allowed edit forgives three windows:
// 10 query trigrams with maxEditDistance 2 need 10 - 6 = 4 shared. With 4 or more edits, needed is
// at most zero, so any candidate passes.
bool passesTrigramFilter(std::span<const std::uint8_t> candidateBytes,
                         const TrigramSet& queryTrigrams, int maxEditDistance) {
    if (queryTrigrams.empty()) return true;
    const auto needed = static_cast<std::ptrdiff_t>(queryTrigrams.size()) -
                        windowsPerEdit * static_cast<std::ptrdiff_t>(maxEditDistance);
    return static_cast<std::ptrdiff_t>(countSharedTrigrams(candidateBytes, queryTrigrams)) >=
           needed;
}

} // namespace trevlin
