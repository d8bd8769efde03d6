// Remembering Fast Search choices and labels in the preferences store.
#include "trevlin/FastSearchMemory.h"

#include "trevlin/SettingKeys.h"
#include "trevlin/TextCompare.h"

#include <iterator>
#include <string>

namespace trevlin::FastSearchMemory {

// Copies every choice whose key is not canonically equal to key, then stores the new choice under
// key. An old key that differs only in composition is therefore replaced, not kept beside the new
// one.
FastSearch::Choices remembering(const FastSearch::Choices& choices, std::string_view key,
                                const FastSearchChoice& choice) {
    FastSearch::Choices result;
    for (const auto& [storedKey, stored] : choices)
        if (!canonicallyEqual(storedKey, key)) result.emplace_hint(result.end(), storedKey, stored);
    result.insert_or_assign(std::string(key), choice);
    return result;
}

// The key is the normalized typed text. The choice and the label are both derived from the same
// snapshot inside one update, so they are stored together or not at all. Returns false when the
// store fails.
bool remember(DefaultsDomain& domain, std::string_view typedText, const FastSearchChoice& choice) {
    const std::string key = FastSearch::typedTextKey(typedText);
    return domain.update([&](const PropertyValue::Dictionary& current) {
        DefaultsChanges changes;
        SettingKeys::fastSearchWindowChoices.addTo(
            changes, remembering(SettingKeys::fastSearchWindowChoices.read(current), key, choice));
        SettingKeys::fastSearchLabels.addTo(
            changes, FastSearchLabels::assigning(key, choice.appID,
                                                 SettingKeys::fastSearchLabels.read(current)));
        return changes;
    });
}

} // namespace trevlin::FastSearchMemory
