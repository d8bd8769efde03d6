// Placement of the query bytes inside a candidate and the bonus it earns.
#include "fuzzy/Alignment.h"

#include "fuzzy/ByteScan.h"
#include "fuzzy/WordBoundary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace trevlin {

namespace {

constexpr double minusInfinity = -std::numeric_limits<double>::infinity();
constexpr std::size_t notFound = static_cast<std::size_t>(-1);

// The greedy placement looks this far past the query's length for a word start.
constexpr std::size_t matchWindowSlack = 5;
// Windows longer than this remember, per byte value, how far a search for a word-start
// occurrence already came up empty, so long queries stay linear in the candidate length.
constexpr std::size_t windowMemoMinLength = 64;
// Queries at least this long search occurrences with a failure table instead of comparing at
// every start (which is quadratic for repetitive text).
constexpr std::size_t failureTableMinQuery = 32;

// Traceback codes.
constexpr std::uint8_t codeNone = 0;
constexpr std::uint8_t codeConsecutive = 1;
constexpr std::uint8_t codeGapped = 2;

// The dynamic program keeps two rows of each table; rows of at most this many query bytes live on
// the stack.
constexpr std::size_t stackAlignmentRows = 128;

const std::uint8_t* findByte(std::span<const std::uint8_t> c, std::size_t from, std::size_t to,
                             std::uint8_t b) {
    if (from >= to) return nullptr;
    const std::size_t at = findFirstOf(c.first(to), from, b, b, b);
    return at < to ? c.data() + at : nullptr;
}

bool standsAsWholeWord(std::span<const std::uint8_t> c, std::size_t start, std::size_t n) {
    return isWordBoundary(start, c) &&
           (start + n == c.size() || !isASCIILetterOrDigit(c[start + n]));
}

std::ptrdiff_t findContiguousByComparison(std::span<const std::uint8_t> q,
                                          std::span<const std::uint8_t> c) {
    const std::size_t n = q.size();
    const std::size_t lastStart = c.size() - n;
    std::ptrdiff_t first = -1;
    std::size_t j = 0;
    while (j <= lastStart) {
        const std::uint8_t* hit = findByte(c, j, lastStart + 1, q[0]);
        if (hit == nullptr) break;
        j = static_cast<std::size_t>(hit - c.data());
        if (sameBytes(q.data() + 1, c.data() + j + 1, n - 1)) {
            if (standsAsWholeWord(c, j, n)) return static_cast<std::ptrdiff_t>(j);
            if (first < 0) first = static_cast<std::ptrdiff_t>(j);
        }
        ++j;
    }
    return first;
}

// Knuth–Morris–Pratt: every occurrence in one pass, whatever the text.
std::ptrdiff_t findContiguousWithFailureTable(std::span<const std::uint8_t> q,
                                              std::span<const std::uint8_t> c, int* failure) {
    const std::size_t n = q.size();
    failure[0] = 0;
    for (std::size_t i = 1, k = 0; i < n; ++i) {
        while (k > 0 && q[i] != q[k])
            k = static_cast<std::size_t>(failure[k - 1]);
        if (q[i] == q[k]) ++k;
        failure[i] = static_cast<int>(k);
    }
    std::ptrdiff_t first = -1;
    for (std::size_t j = 0, k = 0; j < c.size(); ++j) {
        while (k > 0 && c[j] != q[k])
            k = static_cast<std::size_t>(failure[k - 1]);
        if (c[j] == q[k]) ++k;
        if (k == n) {
            const std::size_t start = j + 1 - n;
            if (standsAsWholeWord(c, start, n)) return static_cast<std::ptrdiff_t>(start);
            if (first < 0) first = static_cast<std::ptrdiff_t>(start);
            k = static_cast<std::size_t>(failure[n - 1]);
        }
    }
    return first;
}

double firstMatchTerm(std::size_t firstPosition, const EditDistanceConfig& config) {
    if (config.firstMatchBonus > 0 &&
        firstPosition < static_cast<std::size_t>(std::max(config.firstMatchBonusRange, 0)))
        return config.firstMatchBonus *
               (1.0 - static_cast<double>(firstPosition) / config.firstMatchBonusRange);
    return 0.0;
}

} // namespace

std::ptrdiff_t findContiguousSubstring(std::span<const std::uint8_t> query,
                                       std::span<const std::uint8_t> candidate) {
    if (query.empty() || candidate.size() < query.size()) return -1;
    if (query.size() < failureTableMinQuery) return findContiguousByComparison(query, candidate);
    std::vector<int> failure(query.size());
    return findContiguousWithFailureTable(query, candidate, failure.data());
}

std::ptrdiff_t findContiguousSubstring(std::span<const std::uint8_t> query,
                                       std::span<const std::uint8_t> candidate,
                                       std::span<int> scratch) {
    if (query.empty() || candidate.size() < query.size()) return -1;
    if (query.size() < failureTableMinQuery) return findContiguousByComparison(query, candidate);
    if (scratch.size() < query.size()) return findContiguousSubstring(query, candidate);
    return findContiguousWithFailureTable(query, candidate, scratch.data());
}

std::size_t findMatchPositions(std::span<const std::uint8_t> query,
                               std::span<const std::uint8_t> candidate, std::uint64_t boundaryMask,
                               std::span<std::size_t> positions) {
    const std::size_t n = query.size();
    const std::size_t m = candidate.size();
    // Each byte takes its own position, so more query bytes than candidate bytes cannot all be
    // placed.
    if (n < 1 || m < 1 || n > m || positions.size() < n) return 0;
    const std::size_t windowLength = n + matchWindowSlack;
    const bool memo = windowLength > windowMemoMinLength;
    // memo: for each byte value, the position before which no word-start occurrence remains
    // from the current position on.
    std::array<std::size_t, 256> searchedUpTo;
    if (memo) searchedUpTo.fill(0);

    std::size_t pos = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = query[i];
        const std::size_t end = std::min(m, pos + windowLength);
        std::size_t chosen = notFound;
        std::size_t from = memo ? std::max(pos, searchedUpTo[b]) : pos;
        while (const std::uint8_t* hit = findByte(candidate, from, end, b)) {
            const auto p = static_cast<std::size_t>(hit - candidate.data());
            if (isBoundaryAt(p, candidate, boundaryMask)) {
                chosen = p;
                break;
            }
            from = p + 1;
        }
        if (memo) searchedUpTo[b] = chosen != notFound ? chosen : end;
        if (chosen == notFound) {
            if (const std::uint8_t* hit = findByte(candidate, pos, end, b)) {
                chosen = static_cast<std::size_t>(hit - candidate.data());
            } else if (end == m) {
                return 0;
            } else if (const std::uint8_t* later = findByte(candidate, end, m, b)) {
                chosen = static_cast<std::size_t>(later - candidate.data());
            } else {
                return 0;
            }
        }
        positions[i] = chosen;
        pos = chosen + 1;
    }
    return n;
}

double calculateBonuses(std::span<const std::size_t> positions,
                        std::span<const std::uint8_t> candidate, std::uint64_t boundaryMask,
                        const EditDistanceConfig& config) {
    if (positions.empty()) return 0.0;
    const GapPenalty& gap = config.gapPenalty;
    double bonus = 0.0;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const std::size_t p = positions[k];
        if (isBoundaryAt(p, candidate, boundaryMask)) bonus += config.wordBoundaryBonus;
        if (k == 0) continue;
        const std::size_t previous = positions[k - 1];
        if (p == previous + 1) {
            bonus += config.consecutiveBonus;
        } else if (p > previous + 1 && gap.kind != GapPenalty::Kind::none) {
            const auto skipped = static_cast<double>(p - previous - 1);
            bonus -= gap.open + gap.extend * (skipped - 1.0);
        }
    }
    return bonus + firstMatchTerm(positions[0], config);
}

AlignmentResult optimalAlignment(std::span<const std::uint8_t> query,
                                 std::span<const std::uint8_t> candidate,
                                 std::uint64_t boundaryMask, std::span<std::size_t> positions,
                                 AlignmentState& state, const EditDistanceConfig& config) {
    const std::size_t n = query.size();
    const std::size_t m = candidate.size();
    if (n < 1 || m < 1 || positions.size() < n) return {};
    if (m > maxOptimalAlignmentCandidateLength) {
        const std::size_t count = findMatchPositions(query, candidate, boundaryMask, positions);
        if (count == 0) return {};
        return {count, calculateBonuses(positions.first(count), candidate, boundaryMask, config)};
    }
    // No placement of more query bytes than candidate bytes exists; the tables would stay empty.
    if (n > m) return {};

    state.ensureCapacity(n, m);
    std::uint8_t* traceback = state.traceback.data();
    std::memset(traceback, codeNone, n * m);

    double open = 0.0, extend = 0.0;
    if (config.gapPenalty.kind != GapPenalty::Kind::none) {
        open = config.gapPenalty.open;
        extend = config.gapPenalty.extend;
    }

    // M(p, i): best value with query byte i placed at p; G(p, i): query byte i placed before p and
    // a gap running through p. Each depends only on column p − 1, and the traceback needs only the
    // codes (a cell's M is finite exactly when its code is non-zero), so two columns of each
    // suffice.
    std::array<double, 4 * stackAlignmentRows> stackRows;
    std::unique_ptr<double[]> heapRows;
    double* rows = stackRows.data();
    if (n > stackAlignmentRows) {
        heapRows = std::make_unique<double[]>(4 * n);
        rows = heapRows.get();
    }
    double* mPrev = rows;
    double* mCur = rows + n;
    double* gPrev = rows + 2 * n;
    double* gCur = rows + 3 * n;
    std::fill(rows, rows + 4 * n, minusInfinity);

    double best = minusInfinity;
    std::size_t bestPosition = 0;
    bool bestIsPlaced = true;
    // Before the first occurrence of the first query byte every cell is minus infinity (and its
    // code 0), so the program starts there.
    const auto* first =
        static_cast<const std::uint8_t*>(std::memchr(candidate.data(), query[0], m));
    if (first == nullptr) return {};
    // Only query bytes i with lo ≤ i ≤ hi matter at p: byte i needs i earlier positions after the
    // first possible start, and the n − 1 − i bytes after it need room before the end. Cells
    // outside stay minus infinity with code 0 and no kept cell reads them, nor does the traceback,
    // whose path stays inside the range. The rows start at minus infinity, which also gives column
    // p = 0 its values.
    const auto start = static_cast<std::size_t>(first - candidate.data());
    for (std::size_t p = start; p < m; ++p) {
        const double h = isBoundaryAt(p, candidate, boundaryMask) ? config.wordBoundaryBonus : 0.0;
        const std::uint8_t cp = candidate[p];
        std::uint8_t* codes = traceback + p * n;
        const std::size_t lo = n > m - p ? n - (m - p) : 0;
        const std::size_t hi = std::min(n - 1, p - start);
        for (std::size_t i = lo; i <= hi; ++i) {
            const double opened = mPrev[i] - open;
            const double extended = gPrev[i] - extend;
            gCur[i] = (gPrev[i] != minusInfinity && opened <= extended) ? extended : opened;
            double placed = minusInfinity;
            if (cp == query[i]) {
                if (i == 0) {
                    placed = h;
                    codes[i] = codeGapped;
                } else {
                    const double consecutive = h + mPrev[i - 1] + config.consecutiveBonus;
                    const double gapped = h + gPrev[i - 1];
                    if (gPrev[i - 1] != minusInfinity && consecutive < gapped) {
                        placed = gapped;
                        codes[i] = codeGapped;
                    } else {
                        placed = consecutive;
                        codes[i] = consecutive != minusInfinity ? codeConsecutive : codeNone;
                    }
                }
            }
            mCur[i] = placed;
        }
        // Strictly greater: the earliest end wins ties, a placement before a gap at the same p.
        if (mCur[n - 1] > best) {
            best = mCur[n - 1];
            bestPosition = p;
            bestIsPlaced = true;
        }
        if (gCur[n - 1] > best) {
            best = gCur[n - 1];
            bestPosition = p;
            bestIsPlaced = false;
        }
        std::swap(mPrev, mCur);
        std::swap(gPrev, gCur);
    }
    if (best == minusInfinity) return {};

    auto code = [&](std::size_t p, std::size_t i) { return traceback[p * n + i]; };
    // The nearest position at or before `limit` where query byte i was placed.
    auto nearestPlaced = [&](std::size_t limit, std::size_t i) -> std::size_t {
        for (std::size_t p = limit + 1; p-- > 0;)
            if (code(p, i) != codeNone) return p;
        return notFound;
    };

    std::size_t p = bestIsPlaced ? bestPosition : nearestPlaced(bestPosition, n - 1);
    if (p == notFound) return {};
    positions[n - 1] = p;
    for (std::size_t i = n - 1; i >= 1; --i) {
        if (code(p, i) == codeConsecutive) {
            p -= 1;
        } else {
            if (p == 0) return {};
            p = nearestPlaced(p - 1, i - 1);
            if (p == notFound) return {};
        }
        positions[i - 1] = p;
    }
    return {n, best + firstMatchTerm(positions[0], config)};
}

} // namespace trevlin
