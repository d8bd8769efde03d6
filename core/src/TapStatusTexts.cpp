// The texts shown for each tap status, word for word as the user sees them.
#include "trevlin/TapStatusTexts.h"

namespace trevlin {

// Healthy yields empty texts with no short message, which means no warning. Every other kind has a
// short title and a longer explanation that ends by saying macOS keeps its own ⌘Tab handling
// meanwhile.
TapStatusTexts tapStatusTexts(const TapStatus& status) {
    switch (status.kind) {
    case TapStatus::Kind::healthy:
        return {};
    case TapStatus::Kind::recovering:
        return {"Trevlin is reconnecting to the keyboard",
                "Trevlin lost its connection to the keyboard and is reconnecting. Until then, "
                "macOS handles \u2318Tab as usual."};
    case TapStatus::Kind::needsPermission:
        return {"Trevlin needs the Accessibility permission",
                "Trevlin needs the Accessibility permission to see windows and respond to "
                "shortcuts. Until then, macOS handles \u2318Tab as usual."};
    case TapStatus::Kind::failed:
        return {"Trevlin can't intercept keys",
                "Trevlin has the Accessibility permission but macOS won't let it intercept keys, "
                "which usually means the permission is stale (for example after an update). In "
                "Accessibility settings, remove Trevlin with the \u2212 button and add it again. "
                "Trevlin keeps retrying; until then, macOS handles \u2318Tab as usual."};
    }
    // Reached only for a kind value outside the listed enumerators. It returns the same empty
    // texts as healthy, so such a status shows no warning.
    return {};
}

// The title is the short message with an ellipsis (U+2026) appended, for example "Trevlin can't
// intercept keys…". When the status has no short message, as for healthy, there is no title and
// the caller shows no menu item.
std::optional<std::string> warningMenuItemTitle(const TapStatus& status) {
    const auto message = tapStatusTexts(status).shortMessage;
    if (!message) return std::nullopt;
    return std::string(*message) + "\u2026";
}

} // namespace trevlin
