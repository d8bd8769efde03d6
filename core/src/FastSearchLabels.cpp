// Fast Search labels: which typed text currently leads to which app.
#include "trevlin/FastSearchLabels.h"

#include "trevlin/TextCompare.h"

namespace trevlin::FastSearchLabels {

// Drops every entry whose label canonically equals the new one or whose app canonically equals
// appID, then maps appID to label. The label therefore moves away from any app that held it, and
// the app's old label is forgotten.
Labels assigning(std::string_view label, std::string_view appID, const Labels& labels) {
    Labels result;
    for (const auto& [app, text] : labels) {
        if (canonicallyEqual(text, label) || canonicallyEqual(app, appID)) continue;
        result.emplace(app, text);
    }
    result.insert_or_assign(std::string(appID), std::string(label));
    return result;
}

// A label is kept only while the choice stored under its text still names the same app. Labels
// with no choice, or whose choice now leads to another app, are left out.
Labels current(const Labels& labels, const FastSearch::Choices& choices) {
    Labels result;
    for (const auto& [app, text] : labels) {
        const FastSearchChoice* choice = FastSearch::choiceUnder(choices, text);
        if (choice != nullptr && canonicallyEqual(choice->appID, app)) result.emplace(app, text);
    }
    return result;
}

} // namespace trevlin::FastSearchLabels
