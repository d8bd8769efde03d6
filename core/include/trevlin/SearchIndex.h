// Switcher items prepared once for searching. Every keystroke of a search ranks the same list, so
// everything the matcher computes from an item alone (normalized texts, character classes, word
// starts) is computed here once, when the list is first searched, and kept with the list; a
// keystroke then prepares only the typed text and runs the gates and stages.
#pragma once

#include "fuzzy/CandidateList.h"
#include "trevlin/SwitcherItem.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trevlin {

class SearchIndex {
public:
    /// No candidate at all: "the index of no items" (SearchIndex({}) gives the same).
    static constexpr std::uint32_t noCandidate = 0xFFFFFFFFu;

    /// One item: its position in the list the index was built from, and its candidates (app
    /// name, title, both joined by a space), `noCandidate` where a text is empty.
    struct Entry {
        std::uint32_t position = 0;
        std::uint32_t appName = noCandidate;
        std::uint32_t title = noCandidate;
        std::uint32_t joined = noCandidate;
    };

    SearchIndex() = default;
    /// Prepares every item. Identical app names and titles are prepared (and later scored) once.
    explicit SearchIndex(std::span<const SwitcherItem> items);

    /// The items, most recently used first (a stable order: equal stamps keep the list's order).
    std::span<const Entry> byRecency() const { return entries_; }
    const CandidateList& candidates() const { return candidates_; }
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<Entry> entries_;
    CandidateList candidates_;
};

} // namespace trevlin
