// Scoring allocates nothing per candidate once the buffer has grown to the longest candidate.
// This program replaces the global allocator to count every allocation.
#include "fuzzy/FuzzyMatcher.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

namespace {
// Counts every call to the replaced operator new, including calls that then fail. Relaxed order is
// enough, since only totals before and after a loop are compared.
std::atomic<long> allocations{0};
}

// Kept out of line so the compiler does not pair malloc and free across inlined call sites.
#define TREVLIN_ALLOCATOR [[gnu::noinline]]

TREVLIN_ALLOCATOR void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request still asks malloc for one byte, so a usable pointer comes back. Failure
    // throws bad_alloc as the standard form does.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
TREVLIN_ALLOCATOR void* operator new[](std::size_t size) {
    // The array form forwards to the scalar one, so each array allocation counts once.
    return operator new(size);
}
TREVLIN_ALLOCATOR void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The nothrow form counts too, and returns null on failure instead of throwing.
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
TREVLIN_ALLOCATOR void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
TREVLIN_ALLOCATOR void operator delete(void* p) noexcept {
    // Deallocations are not counted. The sized and nothrow forms all end in free as well.
    std::free(p);
}
TREVLIN_ALLOCATOR void operator delete[](void* p) noexcept {
    std::free(p);
}
TREVLIN_ALLOCATOR void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
TREVLIN_ALLOCATOR void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
TREVLIN_ALLOCATOR void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
TREVLIN_ALLOCATOR void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace trevlin {
namespace {

MatchConfig configFor(bool allowMismatch) {
    EditDistanceConfig ed; // the switcher's knobs
    // One edit or none is allowed, and the long-query limit takes the same value.
    ed.maxEditDistance = allowMismatch ? 1 : 0;
    ed.longQueryMaxEditDistance = ed.maxEditDistance;
    return MatchConfig{0.3, ed};
}

std::vector<std::string> candidates() {
    std::vector<std::string> list = {
        "Safari",
        "Safari \xE2\x80\x94 Apple Developer Documentation",
        "Terminal \xE2\x80\x94 zsh \xE2\x80\x94 80\xC3\x97"
        "24",
        "iTerm2",
        "Xcode",
        "Visual Studio Code",
        "Google Chrome",
        "Mail \xE2\x80\x93 Inbox (1,204 messages)",
        "\xC3\x89"
        "cole \xE2\x80\x99normale\xE2\x80\x99 sup\xC3\xA9rieure \xE2\x80\x94 Caf\xC3\xA9",
        "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91 \xD0\x81\xD0\x96\xD0\x98\xD0\x9A notes",
        "Untitled",
        "a",
        "",
    };
    // Many word starts (the initials array must grow), and candidates on both sides of 512 bytes.
    std::string words;
    // Ninety short words give ninety word starts.
    for (int i = 0; i < 90; ++i)
        words += "w" + std::to_string(i) + " ";
    list.push_back(words);
    // 14 + 480 + 14 bytes make 508, just under 512; the next candidate is 628 bytes.
    list.push_back("Safari report " + std::string(480, 'x') + " visual studio");
    list.push_back("Safari report " + std::string(600, 'x') + " visual studio");
    return list;
}

TEST(FuzzyScoreAllocations, NoneOnceTheBufferHasGrown) {
    const std::vector<std::string> list = candidates();
    const char* queries[] = {"s",
                             "saf",
                             "safri",
                             "vsc",
                             "termnal",
                             "visual st",
                             "safari report x",
                             "ecole normale superieure",
                             "\xC3\xA9"
                             "cole"};
    int matches = 0;
    for (const bool allowMismatch : {false, true}) {
        const FuzzyMatcher matcher{configFor(allowMismatch)};
        for (const char* text : queries) {
            const FuzzyQuery query = matcher.prepare(text);
            // Each query gets a fresh buffer, grown by one pass over every candidate before the
            // count is taken.
            ScoringBuffer buffer = FuzzyMatcher::makeBuffer();
            for (const auto& c : list)
                FuzzyMatcher::score(c, query, buffer); // grow
            const long before = allocations.load();
            // The three passes after that must allocate nothing.
            for (int round = 0; round < 3; ++round)
                for (const auto& c : list)
                    matches += FuzzyMatcher::score(c, query, buffer).has_value();
            EXPECT_EQ(allocations.load() - before, 0) << "query " << text;
        }
    }
    // Matches are summed over both configurations and all queries, to show the scoring stages
    // actually ran.
    EXPECT_GT(matches, 40) << "the stages ran";
}

TEST(FuzzyScoreAllocations, CountingWorks) {
    const long before = allocations.load();
    // 1000 bytes exceed any small-string buffer, so exactly one allocation must be seen. A count
    // of 0 would mean the replacement is not in use, and the test above would pass for nothing.
    std::string grown(1000, 'x'); // beyond the small-string buffer
    EXPECT_EQ(allocations.load() - before, 1);
}

} // namespace
} // namespace trevlin
