// Number-shortcut digits in launch order.
#include "trevlin/NumberAssigner.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace trevlin::NumberAssigner {

namespace {

constexpr std::array<int, 10> digitSequence{1, 2, 3, 4, 5, 6, 7, 8, 9, 0};

struct Candidate {
    std::int64_t appOrder;
    std::int64_t order;
    std::size_t index;
};

// The order of a stable sort by (appOrder, order): the input index breaks ties.
bool before(const Candidate& a, const Candidate& b) {
    if (a.appOrder != b.appOrder) return a.appOrder < b.appOrder;
    if (a.order != b.order) return a.order < b.order;
    return a.index < b.index;
}

} // namespace

std::vector<SwitcherItem> assign(std::vector<SwitcherItem> items) {
    // Only the first ten windows get a digit, so keep a sorted top ten instead of sorting the
    // whole snapshot: one pass, no allocation.
    std::array<Candidate, digitSequence.size()> top{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SwitcherItem& item = items[i];
        if (item.isWindowless()) continue;
        Candidate c{item.appOrder, item.order, i};
        if (count == top.size() && !before(c, top[count - 1])) continue;
        std::size_t pos = count < top.size() ? count++ : top.size() - 1;
        while (pos > 0 && before(c, top[pos - 1])) {
            top[pos] = top[pos - 1];
            --pos;
        }
        top[pos] = c;
    }

    // Digits are keyed by window, so should a snapshot ever list one window twice, both copies
    // show the digit of its first place. A 64-bit filter of the chosen window numbers spares
    // most items the comparison with all ten.
    std::array<std::uint32_t, digitSequence.size()> chosen{};
    std::uint64_t filter = 0;
    for (std::size_t rank = 0; rank < count; ++rank) {
        chosen[rank] = *items[top[rank].index].windowID;
        filter |= std::uint64_t{1} << (chosen[rank] & 63);
    }
    for (SwitcherItem& item : items) {
        item.number.reset();
        if (!item.windowID || !(filter & (std::uint64_t{1} << (*item.windowID & 63)))) continue;
        for (std::size_t rank = 0; rank < count; ++rank) {
            if (chosen[rank] == *item.windowID) {
                item.number = digitSequence[rank];
                break;
            }
        }
    }
    return items;
}

} // namespace trevlin::NumberAssigner
