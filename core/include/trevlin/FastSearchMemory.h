// Remembering a Fast Search choice in the preferences store: the choice under the typed-text
// key and the label that now leads to its app, read and written back in one step.
#pragma once

#include "trevlin/DefaultsDomain.h"
#include "trevlin/FastSearch.h"
#include "trevlin/FastSearchChoice.h"
#include "trevlin/FastSearchLabels.h"

#include <string_view>

namespace trevlin::FastSearchMemory {

// `choices` with `choice` remembered for `key` (a typed-text key), replacing the choice under
// that key and under any canonically equivalent one, so that one text never has two choices.
FastSearch::Choices remembering(const FastSearch::Choices& choices, std::string_view key,
                                const FastSearchChoice& choice);

// Stores `choice` for what the user typed and gives its app the typed-text key as label, as one
// read-modify-write of the store: a choice another process remembers at the same moment is
// kept. False when the store could not be written.
bool remember(DefaultsDomain& domain, std::string_view typedText, const FastSearchChoice& choice);

} // namespace trevlin::FastSearchMemory
