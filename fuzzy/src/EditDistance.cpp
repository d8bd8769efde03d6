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
//
// Queries of up to 64 bytes take the substring distance bit-parallel instead (Myers' search
// algorithm with Hyyrö's exchange term): one machine word holds a whole column of the table as
// vertical and diagonal deltas, so each candidate byte costs a dozen word operations whatever the
// budget and the text. It computes the same table, so its answers are the same.
#include "fuzzy/EditDistance.h"

#include "fuzzy/ByteScan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace trevlin {

namespace {

// Skipping resting rows compares each candidate byte with this many query bytes at most.
constexpr std::size_t maxSkipProbeBytes = 4;
// Queries up to a machine word long are scored bit-parallel.
constexpr std::size_t bitParallelMaxQuery = 64;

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

// Bit-parallel columns of the substring table for a query of 1 to 64 bytes. Bit i of each word
// stands for table row i + 1 (query byte i). Per candidate byte: D0 marks rows whose diagonal
// delta is 0 (a match, a path from the column's vertical deltas, or an exchange of the bytes
// before), HP/HN the rows whose horizontal delta is +1/−1, VP/VN the same for vertical deltas.
// The top row is 0 throughout (a match may begin anywhere), so no delta enters from above.
int substringDistanceBitParallel(std::span<const std::uint8_t> query,
                                 std::span<const std::uint8_t> candidate,
                                 const std::array<std::uint64_t, 256>& masks) {
    const std::size_t n = query.size();
    const std::uint64_t lastRow = std::uint64_t{1} << (n - 1);
    std::uint64_t vp = ~std::uint64_t{0};
    std::uint64_t vn = 0;
    std::uint64_t d0 = 0;
    std::uint64_t previousMatches = 0;
    int distance = static_cast<int>(n); // bottom cell of column 0
    int best = distance;
    for (const std::uint8_t byte : candidate) {
        const std::uint64_t matches = masks[byte];
        // Row i + 1 may take the exchange when query bytes i − 1, i are the candidate bytes j, j −
        // 1 and the diagonal two steps back is one less than the one just before.
        const std::uint64_t exchange = (((~d0) & matches) << 1) & previousMatches;
        d0 = (((matches & vp) + vp) ^ vp) | matches | vn | exchange;
        std::uint64_t hp = vn | ~(d0 | vp);
        std::uint64_t hn = d0 & vp;
        distance += static_cast<int>((hp & lastRow) != 0) - static_cast<int>((hn & lastRow) != 0);
        best = std::min(best, distance);
        hp <<= 1;
        hn <<= 1;
        vp = hn | ~(d0 | hp);
        vn = hp & d0;
        previousMatches = matches;
    }
    return best;
}

// Lanes of one SIMD register (16 bytes): each holds one column of the query for one candidate, in
// 8-bit lanes (16 candidates) for queries of up to 8 bytes, in 16-bit lanes (8 candidates) up to
// 16 bytes. Written with the compiler's vector extensions, which become SSE2 instructions on x86-64
// (NEON on ARM) or plain scalar code where there is no such unit.
constexpr std::size_t registerBytes = 16;
// Distances (0 to 16) live in signed lanes: SSE2 compares those in one instruction.
template <typename Element>
struct LaneTypes;
template <>
struct LaneTypes<std::uint8_t> {
    static constexpr std::size_t count = registerBytes;
    using Lanes = std::uint8_t __attribute__((vector_size(registerBytes)));
    using Signed = std::int8_t __attribute__((vector_size(registerBytes)));
};
template <>
struct LaneTypes<std::uint16_t> {
    static constexpr std::size_t count = registerBytes / 2;
    using Lanes = std::uint16_t __attribute__((vector_size(registerBytes)));
    using Signed = std::int16_t __attribute__((vector_size(registerBytes)));
};

// Two sets of lanes advance together: each step of one waits on the step before, so a second,
// independent chain keeps the processor busy meanwhile.
constexpr std::size_t chains = 2;

// The bit-parallel column above, lane by lane.
template <typename Element>
struct LaneColumns {
    using Lanes = typename LaneTypes<Element>::Lanes;
    using Signed = typename LaneTypes<Element>::Signed;

    Lanes vp = ~Lanes{};
    Lanes vn{};
    Lanes d0{};
    Lanes previousMatches{};
    Signed distance{};
    Signed best{};

    // `lastRow` holds the bottom row's bit in every lane. Shifts by one are written as additions,
    // which SSE2 has for every lane width.
    [[gnu::always_inline]] void step(Lanes matches, Lanes lastRow) {
        const Lanes notD0AndMatches = ~d0 & matches;
        const Lanes exchange = (notD0AndMatches + notD0AndMatches) & previousMatches;
        d0 = (((matches & vp) + vp) ^ vp) | matches | vn | exchange;
        Lanes hp = vn | ~(d0 | vp);
        Lanes hn = d0 & vp;
        // A comparison gives −1 where true: subtracting it adds one.
        distance -= reinterpret_cast<Signed>((hp & lastRow) == lastRow);
        distance += reinterpret_cast<Signed>((hn & lastRow) == lastRow);
        const Signed lower = distance < best;
        best = (distance & lower) | (best & ~lower);
        hp += hp;
        hn += hn;
        vp = hn | ~(d0 | hp);
        vn = hp & d0;
        previousMatches = matches;
    }
};

// One group of up to `chains` × lanes candidates (`members` index `candidates`). Each lane's masks
// run to the group's longest candidate; past its own end a lane reads empty masks, which never
// lower the bottom row (a column that matches nothing only adds), so its minimum stays its own.
template <typename Element>
void substringDistancesOfGroup(std::size_t queryLength,
                               std::span<const std::span<const std::uint8_t>> candidates,
                               std::span<const std::uint32_t> members,
                               const std::array<Element, 256>& masks, int budget,
                               std::span<std::int8_t> out, std::vector<std::uint16_t>& scratch) {
    using Lanes = typename LaneTypes<Element>::Lanes;
    constexpr std::size_t laneCount = LaneTypes<Element>::count;
    constexpr std::size_t groupSize = chains * laneCount;
    std::size_t columns = 0;
    for (const std::uint32_t member : members)
        columns = std::max(columns, candidates[member].size());
    scratch.assign((columns * groupSize * sizeof(Element) + 1) / sizeof(std::uint16_t), 0);
    auto* const laneMasks = reinterpret_cast<Element*>(scratch.data());
    for (std::size_t lane = 0; lane < members.size(); ++lane) {
        Element* column = laneMasks + lane;
        for (const std::uint8_t byte : candidates[members[lane]]) {
            *column = masks[byte];
            column += groupSize;
        }
    }

    // Every lane of the bottom row's bit, and of the bottom cell of column 0 (the query length).
    Lanes lastRow{};
    std::array<LaneColumns<Element>, chains> lanes;
    for (std::size_t lane = 0; lane < laneCount; ++lane) {
        lastRow[lane] = static_cast<Element>(1u << (queryLength - 1));
        for (LaneColumns<Element>& chain : lanes)
            chain.distance[lane] = static_cast<std::make_signed_t<Element>>(queryLength);
    }
    for (LaneColumns<Element>& chain : lanes)
        chain.best = chain.distance;
    const Element* column = laneMasks;
    for (std::size_t j = 0; j < columns; ++j, column += groupSize) {
        for (std::size_t c = 0; c < chains; ++c) {
            Lanes matches;
            std::memcpy(&matches, column + c * laneCount, sizeof matches);
            lanes[c].step(matches, lastRow);
        }
    }
    for (std::size_t lane = 0; lane < members.size(); ++lane) {
        const int value = lanes[lane / laneCount].best[lane % laneCount];
        out[members[lane]] = candidates[members[lane]].empty() || value > budget
                                 ? substringDistanceOverBudget
                                 : static_cast<std::int8_t>(value);
    }
}

// Every candidate in groups of like lengths, with lanes of `Element`.
template <typename Element>
void substringDistancesInGroups(std::span<const std::uint8_t> query,
                                std::span<const std::span<const std::uint8_t>> candidates,
                                int budget, std::span<std::int8_t> out, EditDistanceState& state) {
    constexpr std::size_t groupSize = chains * LaneTypes<Element>::count;
    std::array<Element, 256> masks;
    const auto& wideMasks = state.positionMasksFor(query);
    for (std::size_t b = 0; b < masks.size(); ++b)
        masks[b] = static_cast<Element>(wideMasks[b]);

    // A group runs as long as its longest member: candidates of like lengths go together
    // (a counting sort by length, in steps of four bytes).
    const std::size_t count = std::min(candidates.size(), out.size());
    constexpr std::size_t buckets = 64;
    const auto bucketOf = [&](std::size_t i) {
        return std::min(candidates[i].size() / 4, buckets - 1);
    };
    std::array<std::uint32_t, buckets + 1> starts{};
    for (std::size_t i = 0; i < count; ++i)
        ++starts[bucketOf(i) + 1];
    for (std::size_t b = 1; b <= buckets; ++b)
        starts[b] += starts[b - 1];
    std::vector<std::uint32_t>& order = state.laneOrder;
    order.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        order[starts[bucketOf(i)]++] = static_cast<std::uint32_t>(i);

    for (std::size_t start = 0; start < count; start += groupSize) {
        const std::size_t size = std::min(groupSize, count - start);
        substringDistancesOfGroup<Element>(query.size(), candidates,
                                           std::span(order).subspan(start, size), masks, budget,
                                           out, state.laneMasks);
    }
}

} // namespace

void substringEditDistances(std::span<const std::uint8_t> query,
                            std::span<const std::span<const std::uint8_t>> candidates,
                            int maxEditDistance, std::span<std::int8_t> out,
                            EditDistanceState& state) {
    const std::size_t n = query.size();
    if (n < 1 || n > maxBatchedSubstringQuery) return;
    if (maxEditDistance < 0) {
        std::fill_n(out.begin(), std::min(candidates.size(), out.size()),
                    substringDistanceOverBudget);
        return;
    }
    const int budget = std::min(maxEditDistance, static_cast<int>(n));
    if (n <= 8)
        substringDistancesInGroups<std::uint8_t>(query, candidates, budget, out, state);
    else
        substringDistancesInGroups<std::uint16_t>(query, candidates, budget, out, state);
}

std::optional<int> prefixEditDistance(std::span<const std::uint8_t> query,
                                      std::span<const std::uint8_t> candidate, int maxEditDistance,
                                      EditDistanceState& state) {
    const std::size_t n = query.size();
    if (n < 1) return 0;
    if (maxEditDistance < 0) return std::nullopt;
    // Without a budget only the query itself, as the candidate's start, is within it.
    if (maxEditDistance == 0) {
        if (candidate.size() >= n && sameBytes(query.data(), candidate.data(), n)) return 0;
        return std::nullopt;
    }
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
    if (n <= bitParallelMaxQuery) {
        const int best =
            substringDistanceBitParallel(query, candidate, state.positionMasksFor(query));
        if (best > static_cast<int>(k)) return std::nullopt;
        return best;
    }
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
