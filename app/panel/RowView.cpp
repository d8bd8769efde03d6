// Row contents, colours and horizontal layout.
#include "panel/RowView.h"

#include "panel/TextMatch.h"

#include <algorithm>
#include <utility>

namespace trevlin {

// An empty query or no match returns the text uncoloured. The highlight range is in byte offsets
// of `text`. A selected row keeps deep even in dark appearance, because its pill is light.
SceneText RowView::highlighted(std::string_view text) const {
    SceneText result;
    result.text = std::string(text);
    if (query.empty()) return result;
    if (auto range = findIgnoringCaseAndDiacritics(text, query)) {
        SceneColor::Kind colour = SceneColor::Kind::deep;
        if (!isSelected && colorScheme == ColorScheme::dark) colour = SceneColor::Kind::deepOnDark;
        result.highlight = TextHighlight{range->begin, range->end, SceneColor{colour}};
    }
    return result;
}

// The returned reference points into `item`, so it is valid only while that item lives.
const std::string& RowView::titleText() const {
    return item.title.empty() ? item.appName : item.title;
}

double RowView::opacity() const {
    const bool dimmed = item.isMinimized || item.isAppHidden || item.isWindowless();
    return dimmed ? dimmedOpacity : 1.0;
}

SceneColor RowView::textColor() const {
    return isSelected ? SceneColor{SceneColor::Kind::ink} : SceneColor{SceneColor::Kind::primary};
}

SceneColor RowView::gutterColor() const {
    return isSelected ? SceneColor{SceneColor::Kind::ink, selectedGutterOpacity}
                      : SceneColor{SceneColor::Kind::secondary};
}

// Positions run left to right from x = 8 + 14 + 10 = 32. For example, at medium size with a stack
// 284 wide and an app column of 72, the gutter takes 32–58, the app name 68–140, and the icon
// 150–172 at top + 4. The title starts at 182 and is 284 − 8 − 10 − 182 = 84 wide.
SceneRow RowView::layout(int index, double top, double width, AppIconImage icon) const {
    const double h = metrics.rowHeight();
    const double fontSize = metrics.fontSize();
    const double iconSize = metrics.iconSize();

    SceneRow row;
    row.index = index;
    row.id = item.id();
    row.isSelected = isSelected;
    row.frame = Rect{{0, top}, {width, h}};
    row.opacity = opacity();

    const auto text = [&](SceneText t, double x, double w, TextAlignment alignment,
                          SceneColor colour) {
        // Every text is one row high at the row's top, and negative widths become zero.
        t.frame = Rect{{x, top}, {std::max(0.0, w), h}};
        t.fontSize = fontSize;
        t.weight = FontWeight::regular;
        t.alignment = alignment;
        t.color = colour;
        return t;
    };

    double x = inset + slotWidth + spacing;
    SceneText gutterText;
    gutterText.text = std::string(gutter);
    row.gutter = text(std::move(gutterText), x, gutterWidth, TextAlignment::leading, gutterColor());
    x += gutterWidth + spacing;

    row.appName =
        text(highlighted(item.appName), x, appColumnWidth, TextAlignment::trailing, textColor());
    x += appColumnWidth + spacing;

    row.iconFrame = Rect{{x, top + (h - iconSize) / 2}, {iconSize, iconSize}};
    row.icon = std::move(icon);
    x += iconSize + spacing;

    // The title takes what is left before the flexible space (and the spacing in front of it).
    const double titleWidth = width - inset - spacing - x;
    row.title = text(highlighted(titleText()), x, titleWidth, TextAlignment::leading, textColor());
    return row;
}

} // namespace trevlin
