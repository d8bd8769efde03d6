// The panel's contents as a pure layout step: turns the model into a `PanelScene` of positioned
// rows, headings, texts and the selection highlight, which the panel window paints.
//
// Top to bottom, with no spacing between the parts: the search field and its divider when the
// field is shown; then the list, or "No matching windows" when there are no rows. The list is a
// scroll view whose content has an 8-point margin on every side around a stack of rows, with a
// heading above the first row and "Other Results" above the second when there is a lead title.
// The selection highlight lies behind the stack, in the coordinates of PanelModel::rowTop.
#pragma once

#include "panel/AppIcons.h"
#include "panel/PanelMetrics.h"
#include "panel/PanelModel.h"
#include "platform/Geometry.h"
#include "platform/Identifiers.h"
#include "platform/PanelWindow.h"
#include "trevlin/SwitcherItem.h"

#include <string>
#include <string_view>

namespace trevlin {

/// What the layout needs besides the model.
struct PanelViewContext {
    /// The window's content size.
    Size size;
    ColorScheme colorScheme = ColorScheme::light;
    /// The list's current scroll position; clamped into the content.
    double scrollOffset = 0;
    /// The instant the scene is made, for the highlight's position.
    Seconds now = 0;
};

class PanelView {
public:
    static constexpr std::string_view otherResultsTitle = "Other Results";
    static constexpr std::string_view noMatchesText = "No matching windows";
    static constexpr std::string_view defaultSearchPlaceholder = "Search windows";
    /// Share of the panel width given to the right-aligned app name column.
    static constexpr double appColumnShare = 0.24;
    static constexpr double fieldFontScale = 1.7;
    static constexpr double fieldInset = 18;
    static constexpr double dividerInset = 14;
    static constexpr double headingInset = 36;

    explicit PanelView(const PanelModel& model) : model_(model) {}

    /// The small text next to the selection dot. A recent switcher (no labels, no search field)
    /// shows the item's number-shortcut digit when numbers are on; the search panels show the
    /// remembered Fast Search text of the item's app instead, so typing hides the digits.
    std::string gutter(const SwitcherItem& item) const;

    /// A heading one row high with its top edge at `top`, `width` wide (stack coordinates).
    SceneText heading(std::string title, double top, double width) const;

    /// Everything the window shows for the model as it is now.
    PanelScene layout(const PanelViewContext& context, AppIcons& icons) const;

private:
    const PanelModel& model_;
};

} // namespace trevlin
