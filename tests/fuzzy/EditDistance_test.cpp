// Bounded edit distances. The scorer computes only the cells that can still be within budget;
// these tests hold it to a plain full-table reference.
#include "fuzzy/EditDistance.h"
#include "fuzzy/FuzzyTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace trevlin {
namespace {

enum class Anchor { prefix, substring };

// Optimal string alignment over the whole table, exactly as defined.
std::optional<int> referenceDistance(std::string_view q, std::string_view c, int k, Anchor anchor) {
    const std::size_t n = q.size(), m = c.size();
    if (anchor == Anchor::prefix && n == 0) return 0;
    if (anchor == Anchor::substring && (n == 0 || m == 0)) return std::nullopt;
    const std::size_t rows =
        anchor == Anchor::prefix ? std::min(m, n + static_cast<std::size_t>(std::max(k, 0))) : m;
    std::vector<std::vector<int>> d(rows + 1, std::vector<int>(n + 1));
    for (std::size_t col = 0; col <= n; ++col)
        d[0][col] = static_cast<int>(col);
    int best = anchor == Anchor::prefix ? static_cast<int>(n) : 1 << 30;
    for (std::size_t j = 1; j <= rows; ++j) {
        d[j][0] = anchor == Anchor::prefix ? static_cast<int>(j) : 0;
        for (std::size_t col = 1; col <= n; ++col) {
            int v = d[j - 1][col - 1] + (q[col - 1] != c[j - 1]);
            v = std::min({v, d[j - 1][col] + 1, d[j][col - 1] + 1});
            if (j >= 2 && col >= 2 && q[col - 1] == c[j - 2] && c[j - 1] == q[col - 2])
                v = std::min(v, d[j - 2][col - 2] + 1);
            d[j][col] = v;
        }
        best = std::min(best, d[j][n]);
    }
    if (best > k) return std::nullopt;
    return best;
}

std::optional<int> prefix(std::string_view q, std::string_view c, int k) {
    EditDistanceState state;
    return prefixEditDistance(asBytes(q), asBytes(c), k, state);
}

std::optional<int> substring(std::string_view q, std::string_view c, int k) {
    EditDistanceState state;
    return substringEditDistance(asBytes(q), asBytes(c), k, state);
}

TEST(EditDistance, Examples) {
    struct Case {
        const char* query;
        const char* candidate;
        int budget;
        std::optional<int> prefix;
        std::optional<int> substring;
    };
    const Case cases[] = {
        {"mial", "mail", 1, 1, 1},    // one exchange of adjacent bytes
        {"safri", "safari", 1, 1, 1}, // one insertion
        {"term", "iterm2", 1, 1, 0},  // one leading byte to skip
        {"mial", "terminal", 1, std::nullopt, 1},
        {"abc", "abcdef", 0, 0, 0},
        {"gc", "google chrome", 0, std::nullopt, std::nullopt},
        {"abcd", "ab", 1, std::nullopt, std::nullopt},
        {"abcd", "abc", 1, 1, 1},
        {"ba", "xxabxx", 1, std::nullopt, 1},
        {"", "abc", 0, 0, std::nullopt},
        {"abc", "", 3, 3, std::nullopt},
        {"abc", "xyz", -1, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(prefix(c.query, c.candidate, c.budget), c.prefix)
            << c.query << " / " << c.candidate;
        EXPECT_EQ(substring(c.query, c.candidate, c.budget), c.substring)
            << c.query << " / " << c.candidate;
    }
}

// Small alphabets make near-matches, transpositions and long runs common, which is where skipped
// cells would show.
TEST(EditDistance, MatchesTheFullTable) {
    std::mt19937 random(42);
    // Three letters make near-matches common; eight leave long stretches a row can rest over.
    std::uniform_int_distribution<int> small(0, 2), large(0, 7);
    std::uniform_int_distribution<int> length(0, 14);
    std::uniform_int_distribution<int> budget(0, 4);
    EditDistanceState shared; // reused across calls, as the scorer does
    for (int round = 0; round < 5000; ++round) {
        std::string q(static_cast<std::size_t>(length(random)), 'a');
        std::string c(static_cast<std::size_t>(length(random)) * (round % 3 + 1) + 2, 'a');
        auto& letter = round % 2 ? small : large;
        for (char& ch : q)
            ch = static_cast<char>('a' + letter(random));
        for (char& ch : c)
            ch = static_cast<char>('a' + letter(random));
        const int k = budget(random);
        ASSERT_EQ(prefixEditDistance(asBytes(q), asBytes(c), k, shared),
                  referenceDistance(q, c, k, Anchor::prefix))
            << q << " / " << c << " k=" << k;
        ASSERT_EQ(substringEditDistance(asBytes(q), asBytes(c), k, shared),
                  referenceDistance(q, c, k, Anchor::substring))
            << q << " / " << c << " k=" << k;
    }
}

// Queries of a machine word and around it (the bit-parallel substring distance covers up to 64
// bytes, the rows take over beyond), over bytes of every value: UTF-8 letters, ill-formed bytes
// and bytes whose masks land on the word's top bit.
TEST(EditDistance, WordLengthQueriesOverAllByteValues) {
    std::mt19937 random(7);
    const std::string pieces[] = {"a", "b", "\xC3\xA9", "\xD0\xB6", "\xE2\x80\x94", "\xFF", "\x80"};
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> anyByte(0, 255), budget(0, 3), edits(0, 4);
    const auto text = [&](std::size_t bytes, bool mixed) {
        std::string out;
        while (out.size() < bytes)
            out +=
                mixed ? pieces[piece(random)] : std::string(1, static_cast<char>(anyByte(random)));
        out.resize(bytes);
        return out;
    };
    // A candidate holding the query with a few random edits, inside random text.
    const auto nearCopy = [&](const std::string& q) {
        std::string c = q;
        for (int e = edits(random); e > 0 && !c.empty(); --e) {
            const std::size_t at =
                std::uniform_int_distribution<std::size_t>(0, c.size() - 1)(random);
            switch (e % 4) {
            case 0:
                c.erase(at, 1);
                break;
            case 1:
                c.insert(at, 1, static_cast<char>(anyByte(random)));
                break;
            case 2:
                c[at] = static_cast<char>(anyByte(random));
                break;
            default:
                if (at + 1 < c.size()) std::swap(c[at], c[at + 1]);
            }
        }
        return text(random() % 20, true) + c + text(random() % 20, true);
    };
    EditDistanceState shared;
    for (const std::size_t n : {1u, 2u, 31u, 62u, 63u, 64u, 65u, 66u, 100u}) {
        for (int round = 0; round < 150; ++round) {
            const bool mixed = round % 2 == 0;
            const std::string q = text(n, mixed);
            const std::string c = round % 3 == 0 ? text(n + random() % 40, mixed) : nearCopy(q);
            const int k = budget(random);
            ASSERT_EQ(substringEditDistance(asBytes(q), asBytes(c), k, shared),
                      referenceDistance(q, c, k, Anchor::substring))
                << "n=" << n << " round " << round << " k=" << k;
            ASSERT_EQ(prefixEditDistance(asBytes(q), asBytes(c), k, shared),
                      referenceDistance(q, c, k, Anchor::prefix))
                << "n=" << n << " round " << round << " k=" << k;
        }
    }
}

// The batch runs candidates side by side; each must get what it gets alone, whatever its
// neighbours' lengths (empty ones included) and wherever the batch ends.
TEST(EditDistance, BatchedSubstringDistancesMatchOneByOne) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> letter(0, 3), anyByte(0, 255), budget(0, 3);
    EditDistanceState shared;
    for (int round = 0; round < 300; ++round) {
        const std::size_t n = 1 + static_cast<std::size_t>(round) % maxBatchedSubstringQuery;
        const bool allBytes = round % 4 == 3;
        const auto draw = [&] {
            return static_cast<char>(allBytes ? anyByte(random) : 'a' + letter(random));
        };
        std::string q(n, 'a');
        for (char& ch : q)
            ch = draw();
        std::vector<std::string> texts(static_cast<std::size_t>(random() % 40));
        for (std::string& text : texts) {
            // Mostly near the query's length, now and then empty or far longer; a third hold a
            // piece of the query.
            const std::size_t length =
                random() % 7 == 0 ? random() % 3 : n + random() % (3 * n + 90);
            const std::size_t pieceAt = random() % 3 == 0 ? random() % (length + 1) : length + 1;
            for (std::size_t i = 0; i <= length; ++i) {
                if (i == pieceAt) text.append(q, 0, n - random() % n);
                if (i < length) text.push_back(draw());
            }
        }
        std::vector<std::span<const std::uint8_t>> candidates;
        for (const std::string& text : texts)
            candidates.push_back(asBytes(text));
        const int k = budget(random);
        std::vector<std::int8_t> out(texts.size(), substringDistanceUnknown);
        substringEditDistances(asBytes(q), candidates, k, out, shared);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto alone = referenceDistance(q, texts[i], k, Anchor::substring);
            ASSERT_EQ(out[i], alone ? *alone : substringDistanceOverBudget)
                << q << " / " << texts[i] << " k=" << k;
        }
    }
    // A query longer than the lanes is left to the caller.
    const std::string longQuery(maxBatchedSubstringQuery + 1, 'a');
    const std::span<const std::uint8_t> one[] = {asBytes(longQuery)};
    std::int8_t untouched[] = {substringDistanceUnknown};
    substringEditDistances(asBytes(longQuery), one, 1, untouched, shared);
    EXPECT_EQ(untouched[0], substringDistanceUnknown);
}

// A long near-copy is decided in a narrow band rather than a full table.
TEST(EditDistance, LongNearCopies) {
    const std::string query(200000, 'a');
    EXPECT_EQ(prefix(query, query + "b", 1), 0);
    EXPECT_EQ(prefix("b" + query, query + "a", 1), 1);
    EXPECT_EQ(prefix("bb" + query, query, 1), std::nullopt);
    EXPECT_EQ(substring("b" + query.substr(0, 500) + "b", query.substr(0, 2000), 1), std::nullopt);
}

TEST(EditDistance, NormalizedScore) {
    const EditDistanceConfig config; // weights 1.5 and 1.0
    EXPECT_NEAR(normalizedScore(1, 4, MatchKind::prefix, config), 1 - 0.25 / 1.5, 1e-12);
    EXPECT_NEAR(normalizedScore(1, 4, MatchKind::substring, config), 0.75, 1e-12);
    EXPECT_EQ(normalizedScore(0, 0, MatchKind::prefix, config), 1.0);
    EXPECT_EQ(normalizedScore(5, 4, MatchKind::substring, config), 0.0);
}

} // namespace
} // namespace trevlin
