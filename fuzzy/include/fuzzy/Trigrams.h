// Trigram signatures: the query's set of three-byte windows, and the count of candidate windows
// found in it. A candidate sharing too few windows cannot be within the edit budget.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trevlin {

constexpr std::uint32_t trigramHash(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return std::uint32_t{a} | (std::uint32_t{b} << 8) | (std::uint32_t{c} << 16);
}

/// A set of trigram keys, tuned for membership tests on the per-candidate path: the keys are kept
/// sorted, and a 256-bit filter turns most misses into a single bit test.
class TrigramSet {
public:
    TrigramSet() = default;
    /// Builds the set from keys in any order; repeats collapse.
    explicit TrigramSet(std::vector<std::uint32_t> keys);

    bool contains(std::uint32_t key) const { return mayContain(key) && containsKey(key); }
    /// False only for keys that are certainly absent: one bit test, for the per-byte loops.
    bool mayContain(std::uint32_t key) const {
        const std::size_t bit = filterBit(key);
        return (filter_[bit >> 6] & (std::uint64_t{1} << (bit & 63))) != 0;
    }
    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    /// The distinct keys, ascending.
    const std::vector<std::uint32_t>& keys() const { return keys_; }

    friend bool operator==(const TrigramSet& a, const TrigramSet& b) { return a.keys_ == b.keys_; }

private:
    bool containsKey(std::uint32_t key) const;
    static std::size_t filterBit(std::uint32_t key) { return (key * 0x9E3779B1u) >> 24; }

    std::vector<std::uint32_t> keys_;
    std::array<std::uint64_t, 4> filter_{};
};

/// Every window of three bytes without a space, hashed; empty below three bytes.
TrigramSet computeTrigrams(std::span<const std::uint8_t> bytes);

/// Candidate windows (without a space) whose key is in the set; a repeated key counts each time.
std::size_t countSharedTrigrams(std::span<const std::uint8_t> candidateBytes,
                                const TrigramSet& queryTrigrams);

/// Whether at least `needed` candidate windows are shared; stops as soon as the answer is known.
bool hasSharedTrigrams(std::span<const std::uint8_t> candidateBytes,
                       const TrigramSet& queryTrigrams, std::ptrdiff_t needed);

/// An empty set passes; otherwise at least (size − 3 × maxEditDistance) windows must be shared.
bool passesTrigramFilter(std::span<const std::uint8_t> candidateBytes,
                         const TrigramSet& queryTrigrams, int maxEditDistance);

} // namespace trevlin
