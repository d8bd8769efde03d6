// Panel layout: field, list, headings, rows, the empty text and the selection highlight.
#include "panel/PanelView.h"

#include "panel/PanelGeometry.h"
#include "panel/RowView.h"
#include "panel/SelectionLayer.h"

#include <algorithm>
#include <utility>

namespace trevlin {

// Two modes. When there are no labels and no search field, the gutter shows the item's
// number-shortcut digit, or nothing if numbers are off or the item has none. Otherwise it shows
// the label stored under the item's appID, or nothing when that app has no entry, so a search
// panel with an empty label map shows no digits.
std::string PanelView::gutter(const SwitcherItem& item) const {
    if (model_.labels().empty() && !model_.showsSearchField()) {
        if (model_.showsNumbers() && item.number) return std::to_string(*item.number);
        return "";
    }
    auto label = model_.labels().find(item.appID);
    return label == model_.labels().end() ? std::string() : label->second;
}

// The heading is indented by headingInset and narrowed by the same amount, never below zero width.
// For example, width 284 gives a frame at x 36 that is 248 wide. Its font is two points under the
// row font.
SceneText PanelView::heading(std::string title, double top, double width) const {
    const PanelMetrics metrics = model_.metrics();
    SceneText text;
    text.text = std::move(title);
    text.frame =
        Rect{{headingInset, top}, {std::max(0.0, width - headingInset), metrics.rowHeight()}};
    text.fontSize = metrics.fontSize() - 2;
    text.weight = FontWeight::medium;
    text.color = SceneColor{SceneColor::Kind::tertiary};
    text.alignment = TextAlignment::center;
    return text;
}

PanelScene PanelView::layout(const PanelViewContext& context, AppIcons& icons) const {
    const PanelMetrics metrics = model_.metrics();
    const double h = metrics.rowHeight();
    const double width = context.size.width;
    const auto& items = model_.items();

    PanelScene scene;
    scene.size = context.size;
    scene.colorScheme = context.colorScheme;

    double listTop = 0;
    if (model_.showsSearchField()) {
        // The field row is two rows plus 10 (70 at medium size), with the divider just below it.
        // The list starts after fieldHeight, which also counts the divider.
        const double fieldRow = 2 * h + 10;
        SceneField field;
        const bool typed = !model_.query().empty();
        field.showsPlaceholder = !typed;
        field.text.text =
            typed ? model_.query()
                  : model_.searchPlaceholder().value_or(std::string(defaultSearchPlaceholder));
        field.text.frame = Rect{{fieldInset, 0}, {std::max(0.0, width - 2 * fieldInset), fieldRow}};
        field.text.fontSize = metrics.fontSize() * fieldFontScale;
        field.text.weight = FontWeight::light;
        field.text.color =
            SceneColor{typed ? SceneColor::Kind::primary : SceneColor::Kind::secondary};
        field.text.alignment = TextAlignment::leading;
        field.divider =
            Rect{{dividerInset, fieldRow}, {std::max(0.0, width - 2 * dividerInset), 1}};
        scene.field = std::move(field);
        listTop = PanelGeometry::fieldHeight(metrics);
    }

    // This is clamped so that a window shorter than the field gives a zero-height list instead of
    // a negative one.
    const double remaining = std::max(0.0, context.size.height - listTop);
    // With no rows, the empty text fills the rest and the scene returns early, with no list frame,
    // headings or selection highlight.
    if (items.empty()) {
        SceneText empty;
        empty.text = std::string(noMatchesText);
        empty.frame = Rect{{0, listTop}, {width, remaining}};
        empty.fontSize = metrics.fontSize();
        empty.color = SceneColor{SceneColor::Kind::secondary};
        empty.alignment = TextAlignment::center;
        scene.emptyText = std::move(empty);
        return scene;
    }

    const double margin = PanelGeometry::listMargin;
    const double stackWidth = std::max(0.0, width - 2 * margin);
    const bool hasLead = model_.leadTitle().has_value();
    // The count is capped to fit the int loop and row indices. The lead title adds one heading per
    // row, up to two.
    const auto count = static_cast<int>(std::min<std::size_t>(items.size(), INT32_MAX));
    const double headings = hasLead ? std::min(count, 2) : 0;

    scene.listFrame = Rect{{0, listTop}, {width, remaining}};
    scene.stackOrigin = Point{margin, margin};
    scene.stackWidth = stackWidth;
    // This must agree with PanelGeometry::contentHeight's list part. For example, five medium rows
    // with a lead title give 30 × (5 + 2) + 16 = 226.
    scene.listContentHeight = h * (count + headings) + 2 * margin;
    const double maxOffset = std::max(0.0, scene.listContentHeight - remaining);
    // The scroll offset is kept between 0 and the content overflow. For example, with content 226
    // and a list 150 high, the overflow is 76, so a requested 100 becomes 76 and −5 becomes 0.
    scene.scrollOffset = std::clamp(context.scrollOffset, 0.0, maxOffset);

    if (hasLead) {
        scene.headings.push_back(heading(*model_.leadTitle(), 0, stackWidth));
        // The second heading sits at 2h, between row 0 (at h) and row 1 (at 3h). This matches
        // rowTop, which the rows and highlight both use.
        if (count > 1)
            scene.headings.push_back(heading(std::string(otherResultsTitle), 2 * h, stackWidth));
    }

    // The app column is a share of the whole panel width, not of the narrower stack.
    const double appColumnWidth = width * appColumnShare;
    scene.rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const SwitcherItem& item = items[static_cast<std::size_t>(i)];
        const std::string gutterText = gutter(item);
        const RowView row{
            item,    i == model_.selection(), gutterText, model_.query(), appColumnWidth,
            metrics, context.colorScheme};
        scene.rows.push_back(row.layout(i, model_.rowTop(i), stackWidth, icons.icon(item.pid)));
    }

    // The highlight is as wide as the stack and placed at context.now. selectionAnimating tells
    // the window to keep redrawing while a move is recorded.
    const SelectionLayer layer{model_, metrics, stackWidth};
    scene.selection = layer.frame(context.now);
    scene.selectionAnimating = layer.isAnimating();
    return scene;
}

} // namespace trevlin
