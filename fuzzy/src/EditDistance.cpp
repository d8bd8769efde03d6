// Bounded optimal-string-alignment distances over three rolling rows.
//
// Both distances only ever report values within the budget k, which lets them skip cells that
// provably exceed it without changing any reported answer:
// - prefix: a cell (row j, column c) is at least |j − c|, so only the band |j − c| ≤ k is computed
//   (O((n + k) · k) instead of O((n + k) · n)), and the scan stops once a whole row exceeds k;
// - substring: columns beyond one past the last column within k in the row above exceed k
//   (Ukkonen's cut-off; a transposition cannot bring them back, because the diagonal it
//   skips is never worse), so each row stops there. Random text keeps rows short.
//   Rows that merely rest at their initial values are skipped over bytes that cannot disturb them.
// Cells outside the computed range read as k + 1, a lower bound of their true value.
#include "fuzzy/EditDistance.h"

#include <algorithm>
#include <utility>

namespace trevlin {

namespace {

// Skipping resting rows compares each candidate byte with this many query bytes at most.
constexpr std::size_t maxSkipProbeBytes = 4;

inline int cellValue(std::span<const std::uint8_t> q, std::span<const std::uint8_t> c,
                     std::size_t j, std::size_t col, const int* prevPrev, const int* prev,
                     const int* row) {
    const std::uint8_t cj = c[j - 1];
    int v = prev[col - 1] + (q[col - 1] != cj ? 1 : 0);
    v = std::min(v, prev[col] + 1);
    v = std::min(v, row[col - 1] + 1);
    if (j >= 2 && col >= 2 && q[col - 1] == c[j - 2] && q[col - 2] == cj)
        v = std::min(v, prevPrev[col - 2] + 1);
    return v;
}

} // namespace

std::optional<int> prefixEditDistance(std::span<const std::uint8_t> query,
                                      std::span<const std::uint8_t> candidate, int maxEditDistance,
                                      EditDistanceState& state) {
    const std::size_t n = query.size();
    if (n < 1) return 0;
    if (maxEditDistance < 0) return std::nullopt;
    state.ensureCapacity(n);
    // The distance never exceeds n (row 0), so a larger budget widens nothing.
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(maxEditDistance), n);
    const int beyond = static_cast<int>(k) + 1;
    const std::size_t rows = std::min(candidate.size(), n + k);

    int* prevPrev = state.prevPrevRow.data();
    int* prev = state.prevRow.data();
    int* row = state.row.data();
    for (std::size_t col = 0; col <= n; ++col)
        prev[col] = static_cast<int>(col);
    int best = static_cast<int>(n);

    for (std::size_t j = 1; j <= rows; ++j) {
        const std::size_t lo = j > k ? j - k : 1;
        const std::size_t hi = std::min(n, j + k);
        row[0] = static_cast<int>(j);
        if (lo >= 2) row[lo - 1] = beyond;
        int rowMin = beyond;
        for (std::size_t col = lo; col <= hi; ++col) {
            const int v = cellValue(query, candidate, j, col, prevPrev, prev, row);
            row[col] = v;
            rowMin = std::min(rowMin, v);
        }
        if (hi < n) row[hi + 1] = beyond;
        if (hi == n) {
            if (row[n] == 0) return 0;
            best = std::min(best, row[n]);
        }
        // Every cell of this row, column 0 included, is over budget: nothing later comes back.
        if (rowMin > static_cast<int>(k) && j > k) break;
        int* recycled = prevPrev;
        prevPrev = prev;
        prev = row;
        row = recycled;
    }
    if (best > static_cast<int>(k)) return std::nullopt;
    return best;
}

std::optional<int> substringEditDistance(std::span<const std::uint8_t> query,
                                         std::span<const std::uint8_t> candidate,
                                         int maxEditDistance, EditDistanceState& state) {
    const std::size_t n = query.size();
    const std::size_t m = candidate.size();
    if (n < 1 || m == 0 || maxEditDistance < 0) return std::nullopt;
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(maxEditDistance), n);
    state.ensureCapacity(n);
    const int beyond = static_cast<int>(k) + 1;

    int* prevPrev = state.prevPrevRow.data();
    int* prev = state.prevRow.data();
    int* row = state.row.data();
    for (std::size_t col = 0; col <= n; ++col) {
        prev[col] = static_cast<int>(col);
        prevPrev[col] = static_cast<int>(col); // read only after a skip (see below)
    }
    std::size_t lastWithin = k; // last column of the row above whose value is within k
    int best = beyond;

    // A resting row holds each column's own index in columns 0…k + 1, as row 0 does. Once two rows
    // in a row rest, a candidate byte that equals none of the first k + 1 query bytes yields a
    // resting row again (no diagonal or exchange can improve a column), so such bytes are skipped.
    const std::size_t restLength = k + 1;
    const bool canSkip = restLength < n && restLength <= maxSkipProbeBytes;
    auto mayLeaveRest = [&](std::uint8_t b) {
        for (std::size_t i = 0; i < restLength; ++i)
            if (query[i] == b) return true;
        return false;
    };
    int restingRows = 2;

    for (std::size_t j = 1; j <= m; ++j) {
        if (canSkip && restingRows >= 2) {
            while (j <= m && !mayLeaveRest(candidate[j - 1]))
                ++j;
            if (j > m) break;
        }
        const std::size_t limit = std::min(n, lastWithin + 1);
        row[0] = 0; // a match may begin anywhere
        for (std::size_t col = 1; col <= limit; ++col)
            row[col] = cellValue(query, candidate, j, col, prevPrev, prev, row);
        if (limit < n) row[limit + 1] = beyond;
        if (limit == n) {
            if (row[n] == 0) return 0;
            best = std::min(best, row[n]);
        }
        lastWithin = limit;
        while (lastWithin > 0 && row[lastWithin] > static_cast<int>(k))
            --lastWithin;
        bool resting = limit == restLength;
        for (std::size_t col = 1; resting && col <= restLength; ++col)
            resting = row[col] == static_cast<int>(col);
        restingRows = resting ? restingRows + 1 : 0;
        int* recycled = prevPrev;
        prevPrev = prev;
        prev = row;
        row = recycled;
    }
    if (best > static_cast<int>(k)) return std::nullopt;
    return best;
}

double normalizedScore(int editDistance, std::size_t queryLength, MatchKind kind,
                       const EditDistanceConfig& config) {
    const double weight = kind == MatchKind::prefix ? config.prefixWeight : config.substringWeight;
    const double length = static_cast<double>(std::max<std::size_t>(queryLength, 1));
    const double base = std::max(0.0, 1.0 - static_cast<double>(editDistance) / length);
    return std::max(0.0, 1.0 - (1.0 - base) / weight);
}

} // namespace trevlin
