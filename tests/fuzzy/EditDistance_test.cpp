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
