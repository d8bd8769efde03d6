// The cheap signatures (character classes, trigrams, length bound), word boundaries and query
// preparation.
#include "fuzzy/CharBitmask.h"
#include "fuzzy/FuzzyMatcher.h"
#include "fuzzy/FuzzyTestSupport.h"
#include "fuzzy/Trigrams.h"
#include "fuzzy/WordBoundary.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace trevlin {
namespace {

// Sets bit b of a 64-bit mask; b must lie in 0..63, since a wider shift is undefined.
constexpr std::uint64_t bit(int b) {
    return std::uint64_t{1} << b;
}

// ORs the listed bits together; an empty list gives 0.
std::uint64_t bitsOf(std::initializer_list<int> bits) {
    std::uint64_t mask = 0;
    for (int b : bits)
        mask |= bit(b);
    return mask;
}

// 'a' and 'A' share bit 0 and 'Z' takes 25, digits take 26 to 35 and the underscore 36. Both high
// bytes shown here land on bit 63, while space, hyphen and NUL set nothing.
TEST(CharBitmask, LookupTable) {
    EXPECT_EQ(charBitmaskLookup['a'], bit(0));
    EXPECT_EQ(charBitmaskLookup['A'], bit(0));
    EXPECT_EQ(charBitmaskLookup['Z'], bit(25));
    EXPECT_EQ(charBitmaskLookup['0'], bit(26));
    EXPECT_EQ(charBitmaskLookup['9'], bit(35));
    EXPECT_EQ(charBitmaskLookup['_'], bit(36));
    EXPECT_EQ(charBitmaskLookup[0x80], bit(63));
    EXPECT_EQ(charBitmaskLookup[0xFF], bit(63));
    EXPECT_EQ(charBitmaskLookup[' '], 0u);
    EXPECT_EQ(charBitmaskLookup['-'], 0u);
    EXPECT_EQ(charBitmaskLookup[0], 0u);
}

TEST(CharBitmask, NormalizedAndRawMasks) {
    const auto b = [](std::string_view s) { return asBytes(s); };
    // (0xC3 ^ 0xA6) % 27 + 37 = 57
    EXPECT_EQ(computeCharBitmask(b("ab")), bitsOf({0, 1}));
    // The XOR is 0x65 = 101, and 101 mod 27 = 20, so the bit is 20 + 37 = 57; this formula can
    // only reach bits 37 to 63.
    EXPECT_EQ(computeCharBitmask(b("\xC3\xA6")), bit(57));
    EXPECT_EQ(computeCharBitmask(b("a-\xC3")), bit(0)) << "a trailing lead ends the scan";
    EXPECT_EQ(computeCharBitmask(b("\xE2\x80\xA6 x")), bit(23))
        << "other multi-byte characters add nothing";

    // An empty input has no bits and counts as ASCII.
    EXPECT_EQ(computeCharBitmaskWithASCIICheck(b("")), (CharBitmaskCheck{0, true}));
    EXPECT_EQ(computeCharBitmaskWithASCIICheck(b("Ab_1")),
              (CharBitmaskCheck{bitsOf({0, 1, 36, 27}), true}));
    // The accented last letter sets bit 4, the same as a plain 'e', while the check still reports
    // the raw bytes as non-ASCII.
    EXPECT_EQ(computeCharBitmaskWithASCIICheck(b("Caf\xC3\xA9")),
              (CharBitmaskCheck{bitsOf({2, 0, 5, 4}), false}));
    // The capital form gets bit 57, the same as the lowercase pair above, so the hash is taken
    // after lowercasing.
    EXPECT_EQ(computeCharBitmaskWithASCIICheck(b("\xC3\x86"
                                                 "B")),
              (CharBitmaskCheck{bit(57) | bit(1), false}));
    // Each of these characters normalizes to an apostrophe, a space or nothing, per the
    // normalization tests, and none of those sets a bit.
    EXPECT_EQ(computeCharBitmaskCaseInsensitive(b("\xE2\x80\x99\xC2\xA0\xCC\x81")), 0u);
}

// The raw-byte mask must equal the mask of the normalized bytes, or the class gate would reject
// candidates that match; checked over random text rich in the handled lead bytes, malformed
// sequences included.
TEST(CharBitmask, RawMaskEqualsNormalizedMask) {
    const std::uint8_t alphabet[] = {'a',  'Z',  '_',  '5',  ' ',  '`',  0xC3, 0x89,
                                     0xA9, 0x97, 0xCE, 0x91, 0xA3, 0xCF, 0xD0, 0x96,
                                     0xD1, 0xCC, 0x81, 0xCD, 0xE2, 0x80, 0x99, 0x88,
                                     0x92, 0xC2, 0xA0, 0xB4, 0xCA, 0xBC, 0xFF};
    // A fixed seed makes every round reproducible, and the failing round's number is printed.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(length(random)));
        for (auto& x : raw)
            x = alphabet[pick(random)];
        // The output is sized to the input because normalization never lengthens text; it is then
        // cut to the count the call returns.
        std::vector<std::uint8_t> normalized(raw.size());
        normalized.resize(lowercaseUTF8(raw, normalized, false));
        ASSERT_EQ(computeCharBitmaskCaseInsensitive(raw), computeCharBitmask(normalized))
            << "input #" << round;
        // And the boundary mask only marks positions that exist in the normalized form.
        const std::uint64_t boundaries = computeBoundaryMaskCompressed(raw, false);
        // This is only checked below 64 bytes, because the mask holds 64 positions and shifting a
        // 64-bit value by 64 is undefined.
        if (normalized.size() < 64) {
            ASSERT_EQ(boundaries >> normalized.size(), 0u) << "input #" << round;
        }
    }
}

// Bits of the first mask that are missing from the second count against the tolerance. {0,1,2}
// against {0,1} misses one bit, so it fails at 0 and passes at 1; against {0} it misses two and
// fails at 1.
TEST(CharBitmask, Tolerance) {
    EXPECT_TRUE(passesCharBitmask(bitsOf({0, 1, 2}), bitsOf({0, 1, 2, 3}), 0));
    EXPECT_FALSE(passesCharBitmask(bitsOf({0, 1, 2}), bitsOf({0, 1}), 0));
    EXPECT_TRUE(passesCharBitmask(bitsOf({0, 1, 2}), bitsOf({0, 1}), 1));
    EXPECT_FALSE(passesCharBitmask(bitsOf({0, 1, 2}), bitsOf({0}), 1));
}

// Windows containing a space never become keys, which is why "ab ab" yields nothing. "abcabc"
// yields abc, bca and cab, with the repeated abc stored once.
TEST(Trigrams, SetsAndSharedWindows) {
    const auto b = [](std::string_view s) { return asBytes(s); };
    EXPECT_TRUE(computeTrigrams(b("ab ab")).empty()) << "every window holds the space";
    EXPECT_TRUE(computeTrigrams(b("ab")).empty());
    const TrigramSet abcabc = computeTrigrams(b("abcabc"));
    EXPECT_EQ(abcabc.size(), 3u);
    EXPECT_TRUE(abcabc.contains(trigramHash('b', 'c', 'a')));
    EXPECT_FALSE(abcabc.contains(trigramHash('a', 'b', 'd')));
    // The key packs the three bytes with the first in the low byte: 0x61, 0x62 and 0x63 read as
    // 0x636261.
    EXPECT_EQ(trigramHash('a', 'b', 'c'), 0x636261u);

    const TrigramSet abcx = computeTrigrams(b("abcx"));
    EXPECT_EQ(abcx.size(), 2u);
    // The windows abc, bca, cab, abc meet the set {abc, bcx} twice, counting abc at each
    // occurrence.
    EXPECT_EQ(countSharedTrigrams(b("abcabc"), abcx), 2u) << "a repeated key counts each time";
    EXPECT_EQ(countSharedTrigrams(b("ab"), abcx), 0u);
    EXPECT_EQ(countSharedTrigrams(b("abc abc"), abcx), 2u);

    EXPECT_TRUE(passesTrigramFilter(b("zzz"), TrigramSet{}, 0)) << "an empty set passes";
    EXPECT_TRUE(passesTrigramFilter(b("abcz"), abcx, 0) == false);
    // "abcz" shares one of abcx's two windows. The third argument loosens the gate, so 0 rejects
    // it and 1 accepts it.
    EXPECT_TRUE(passesTrigramFilter(b("abcz"), abcx, 1));
    const TrigramSet safri = computeTrigrams(b("safri"));
    // Only saf of safri's three windows appears in "safari": the single shared window the
    // reference table's trigram-gate row relies on.
    EXPECT_EQ(countSharedTrigrams(b("safari"), safri), 1u);
    EXPECT_FALSE(passesTrigramFilter(b("safari"), safri, 0));
}

// The early answer (stop once enough windows are shared, or too few are left) is the full count
// compared with what is needed, for any set (even one holding keys with a space, which the
// windows with a space must still not match).
TEST(Trigrams, EarlyAnswerAgreesWithTheCount) {
    std::mt19937 random(5);
    // With a space among four letters many windows are skipped, and query lengths start at 3 so
    // that at least one window can exist.
    const std::string letters = "ab c";
    const auto text = [&](std::size_t length) {
        std::string out;
        for (std::size_t i = 0; i < length; ++i)
            out.push_back(letters[random() % letters.size()]);
        return out;
    };
    for (int round = 0; round < 2000; ++round) {
        const std::string candidate = text(random() % 30);
        const std::string queryText = text(3 + random() % 8);
        std::vector<std::uint32_t> keys = computeTrigrams(asBytes(queryText)).keys();
        // Every third round adds a key with a space in the middle, which no candidate window may
        // ever match.
        if (round % 3 == 0) keys.push_back(trigramHash('a', ' ', 'b'));
        const TrigramSet set(keys);
        const auto count =
            static_cast<std::ptrdiff_t>(countSharedTrigrams(asBytes(candidate), set));
        // Needed values from −1 to 6 cover the non-positive cases, which always pass, and values
        // above most counts.
        for (std::ptrdiff_t needed = -1; needed <= 6; ++needed)
            ASSERT_EQ(hasSharedTrigrams(asBytes(candidate), set, needed),
                      count >= needed || needed <= 0)
                << candidate << " / " << queryText << " needed " << needed;
    }
}

// A length of 4 reaches 5 − 1 under a budget of 1 and passes, 3 falls short, and two zeros pass
// with no budget.
TEST(LengthBounds, AllowsTheEditBudget) {
    EXPECT_TRUE(passesLengthBounds(4, 5, 1));
    EXPECT_FALSE(passesLengthBounds(3, 5, 1));
    EXPECT_TRUE(passesLengthBounds(0, 0, 0));
}

// Bit i marks a word start at normalized position i: a lowercase-to-capital hump, a letter after
// an underscore, or a letter after a digit, but never a position inside a run of capitals.
TEST(WordBoundary, Masks) {
    struct Case {
        const char* text;
        std::uint64_t mask;
    };
    const Case cases[] = {
        {"fooBar", bitsOf({0, 3})},
        {"foo_bar", bitsOf({0, 4})},
        {"v2x", bitsOf({0, 2})},
        {"ABc", bitsOf({0})},
        {"uber cafe", bitsOf({0, 5})},
        {"\xC3\x9C"
         "ber Caf\xC3\xA9",
         bitsOf({0, 5})},
        {"a\xCC\x81-b", bitsOf({0, 2})},
        {"it\xE2\x80\x99s a", bitsOf({0, 3, 5})},
        {"\xCE\xA3\xCE\x9F x", bitsOf({0, 5})},
        {"a\xC2\xA0"
         "b",
         bitsOf({0, 2})},
        {"", 0},
    };
    for (const auto& c : cases) {
        const auto raw = asBytes(c.text);
        const CharBitmaskCheck check = computeCharBitmaskWithASCIICheck(raw);
        // The flagged ASCII path and the general walk must give the same mask for every row.
        EXPECT_EQ(computeBoundaryMaskCompressed(raw, check.isASCII), c.mask) << c.text;
        EXPECT_EQ(computeBoundaryMaskCompressed(raw, false), c.mask) << c.text << " (walked)";
    }
    // Only the first 64 positions are in the mask.
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "a ";
    // Forty "a " pairs are 80 bytes with words at even positions. Only bits 0 to 62 of those fit,
    // giving 0101 in every nibble.
    EXPECT_EQ(computeBoundaryMask(asBytes(words)), 0x5555555555555555u);
    // The two-byte letter normalizes to one byte and the first 'a' continues its word, so bit 1
    // stays clear. Later words start at 3, 5 and so on up to 63, hence a low nibble of 9 followed
    // by A's.
    EXPECT_EQ(computeBoundaryMaskCompressed(asBytes("\xC3\xA9" + words), false),
              0xAAAAAAAAAAAAAAA9u);

    // Position 0 is a boundary even in empty text. A position past the end of "abc" is not, a
    // letter after a digit is, and the middle of a two-byte character is not.
    EXPECT_TRUE(isWordBoundary(0, asBytes("")));
    EXPECT_FALSE(isWordBoundary(3, asBytes("abc")));
    EXPECT_TRUE(isWordBoundary(1, asBytes("1a")));
    EXPECT_FALSE(isWordBoundary(1, asBytes("\xC3\xA9")));
    EXPECT_TRUE(isCamelCaseBoundary(1, asBytes("aB")));
    EXPECT_FALSE(isCamelCaseBoundary(1, asBytes("AB")));
}

// The minimum candidate length is the query's byte count minus the effective budget, and it is
// signed: 8 − 3 = 5, while an empty query with budget 1 gives −1.
TEST(Prepare, EditBudgetAndSignatures) {
    struct Case {
        const char* query;
        int budget;
        int longBudget;
        int effective;
        std::ptrdiff_t minCandidateLength;
        int tolerance;
    };
    // Short queries cap the budget: 5 becomes 2, 3 and 4 for queries of 5, 8 and 9 bytes. The
    // class tolerance follows the effective budget except for the empty and two-byte queries,
    // which get 0.
    const Case cases[] = {
        {"", 1, 1, 1, -1, 0},
        {"", 0, 0, 0, 0, 0},
        {"ab", 1, 1, 1, 1, 0},
        {"abcd", 1, 1, 1, 3, 1},
        {"abcde", 5, 5, 2, 3, 2},
        {"abcdefgh", 5, 5, 3, 5, 3},
        {"abcdefghi", 5, 5, 4, 5, 4},
        {"abcdefghijkl", 1, 0, 1, 11, 1},  // 12 bytes: the short budget
        {"abcdefghijklm", 1, 0, 0, 13, 0}, // 13 bytes: the long budget
        {"abcdef", -3, -3, 0, 6, 0},       // a negative budget counts as none
    };
    for (const auto& c : cases) {
        EditDistanceConfig ed;
        ed.maxEditDistance = c.budget;
        ed.longQueryMaxEditDistance = c.longBudget;
        ed.longQueryThreshold = 13;
        const FuzzyQuery q = FuzzyMatcher{MatchConfig{0.3, ed}}.prepare(c.query);
        EXPECT_EQ(q.effectiveMaxEditDistance, c.effective) << c.query;
        EXPECT_EQ(q.minCandidateLength, c.minCandidateLength) << c.query;
        EXPECT_EQ(q.bitmaskTolerance, c.tolerance) << c.query;
    }

    // Four characters with mismatch allowed gives a budget of 1.
    const FuzzyMatcher matcher{testing::switcherConfig(true, 4)};
    const FuzzyQuery empty = matcher.prepare("");
    EXPECT_TRUE(empty.lowercased.empty());
    EXPECT_EQ(empty.charBitmask, 0u);
    EXPECT_TRUE(empty.trigrams.empty());

    const FuzzyQuery q = matcher.prepare("\xC3\x89t\xC3\xA9 Caf");
    EXPECT_EQ(q.original, "\xC3\x89t\xC3\xA9 Caf");
    EXPECT_EQ(testing::textOf(q.lowercased), "ete caf");
    // The folded letters e, t, c, a and f set bits 4, 19, 2, 0 and 5; the space sets none.
    EXPECT_EQ(q.charBitmask, bitsOf({4, 19, 2, 0, 5}));
    EXPECT_EQ(q.trigrams, computeTrigrams(asBytes("ete caf")));
    // Of the windows of "ete caf", only ete and caf hold no space.
    EXPECT_EQ(q.trigrams.size(), 2u);
    // The query keeps its own copy of the matcher's configuration.
    EXPECT_EQ(q.config, matcher.config);
}

} // namespace
} // namespace trevlin
