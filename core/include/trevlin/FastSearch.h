// The list shown while a Fast Search key is held: every item stays listed, the matches come
// first, and the window last chosen for the same typed text leads.
#pragma once

#include "trevlin/FastSearchChoice.h"
#include "trevlin/SearchIndex.h"
#include "trevlin/SwitcherItem.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevlin::FastSearch {

// Remembered choices by typed-text key (see typedTextKey).
using Choices = std::map<std::string, FastSearchChoice>;

struct Results {
    std::vector<SwitcherItem> items;  // every input item, arranged
    bool leadsWithRemembered = false; // the first item is the remembered choice
    int matchCount = 0;               // how many items matched the typed text

    friend bool operator==(const Results&, const Results&) = default;
};

// Matches in ranking order, then the items that did not match, most recent first; when
// `remembered` resolves to one of the items (matching or not), that item is moved to the front.
Results arrange(std::span<const SwitcherItem> items, std::string_view query,
                const std::optional<FastSearchChoice>& remembered, bool allowMismatch);

// The same arrangement with the items prepared beforehand; `items` must be the list `index` was
// built from.
Results arrange(std::span<const SwitcherItem> items, const SearchIndex& index,
                std::string_view query, const std::optional<FastSearchChoice>& remembered,
                bool allowMismatch);

// The key a typed text is remembered under: the text lowercased with the locale-independent
// Unicode mapping and put in canonical composed form (NFC; text that is not well-formed UTF-8
// stays as it is), not trimmed ("Saf" and "SAF" share a key, "saf " does not; "é" typed
// precomposed or decomposed share one too).
std::string typedTextKey(std::string_view typedText);

// The entry of `choices` under `key`, comparing keys under canonical equivalence.
const FastSearchChoice* choiceUnder(const Choices& choices, std::string_view key);

// The choice remembered for what the user typed, if any.
std::optional<FastSearchChoice> rememberedChoice(const Choices& choices,
                                                 std::string_view typedText);

} // namespace trevlin::FastSearch
