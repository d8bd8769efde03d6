// The observable state behind the switcher panel: the rows, the selected row, the typed text and
// the texts around the list, and the record of the selection highlight's animated move.
//
// The switcher controller writes it (items, selection, query, showsSearchField, leadTitle,
// labels, searchPlaceholder) and installs the two row callbacks; the panel controller writes
// textSize and showsNumbers and calls moveSelection; the panel's views read everything, observe
// every change and ask pillTop for the highlight's position.
//
// Every observable setter tells the observers right after the change, synchronously, with the
// property that changed. Writing a value equal to the current one is not a change and tells no
// one, with one exception built into the selection rule: every assignment of `selection` (equal
// or not) that does not come from moveSelection drops a running move, and that drop is a change
// of `selectionMove`.
//
// Created only through `create`, because the end-of-move check it schedules holds it weakly.
#pragma once

#include "panel/PanelMetrics.h"
#include "panel/SelectionMove.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"
#include "support/Signal.h"
#include "trevlin/HopMotion.h"
#include "trevlin/SwitcherItem.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {

class PanelModel : public std::enable_shared_from_this<PanelModel> {
    struct Token {};

public:
    /// The observable properties, in declaration order.
    enum class Property {
        items,
        selection,
        selectionMove,
        query,
        showsSearchField,
        showsNumbers,
        textSize,
        leadTitle,
        labels,
        searchPlaceholder,
    };

    /// `queue` gives the time and runs the end-of-move checks; `workspace` tells whether the
    /// user asked for reduced motion. Both outlive the model.
    static std::shared_ptr<PanelModel> create(MainQueue& queue, Workspace& workspace);
    PanelModel(Token, MainQueue& queue, Workspace& workspace);
    PanelModel(const PanelModel&) = delete;
    PanelModel& operator=(const PanelModel&) = delete;

    // Observable properties.

    /// The rows, top to bottom.
    const std::vector<SwitcherItem>& items() const { return items_; }
    void setItems(std::vector<SwitcherItem> items);

    /// Index of the selected row. Not clamped: readers check it against `items`.
    int selection() const { return selection_; }
    /// Jumps the highlight to `index` without animation, cancelling a move in flight.
    void setSelection(int index);

    /// The animated move in progress, if any. Written only by the model itself.
    const std::optional<SelectionMove>& selectionMove() const { return selectionMove_; }

    /// The typed text.
    const std::string& query() const { return query_; }
    void setQuery(std::string query);

    /// The search field is shown above the list.
    bool showsSearchField() const { return showsSearchField_; }
    void setShowsSearchField(bool shows);

    /// Rows show their number-shortcut digit.
    bool showsNumbers() const { return showsNumbers_; }
    void setShowsNumbers(bool shows);

    TextSize textSize() const { return textSize_; }
    void setTextSize(TextSize size);
    PanelMetrics metrics() const { return PanelMetrics{textSize_}; }

    /// Heading above the first row; its presence also adds "Other Results" above the second.
    const std::optional<std::string>& leadTitle() const { return leadTitle_; }
    void setLeadTitle(std::optional<std::string> title);

    /// App identity key → remembered Fast Search text, shown beside that app's rows.
    const std::map<std::string, std::string>& labels() const { return labels_; }
    void setLabels(std::map<std::string, std::string> labels);

    /// Shown in the empty search field instead of "Search windows".
    const std::optional<std::string>& searchPlaceholder() const { return searchPlaceholder_; }
    void setSearchPlaceholder(std::optional<std::string> placeholder);

    // Not observable.

    /// True only inside moveSelection while it writes `selection`.
    bool isMovingSelection() const { return isMovingSelection_; }

    /// A click on row `index`; installed by the switcher controller. Does nothing until then.
    std::function<void(int index)> onClick = [](int) {};
    /// The pointer entered row `index`; installed by the switcher controller.
    std::function<void(int index)> onHover = [](int) {};

    /// Calls `observer` after every change, with the property that changed, until the
    /// subscription ends.
    [[nodiscard]] Subscription observe(std::function<void(const Property&)> observer);

    // Geometry and motion (points, y downward from the top of the list content).

    /// Top edge of row `index`. With a lead title there is one heading above row 0 and another
    /// between rows 0 and 1.
    double rowTop(int index) const;
    /// Top edge of the selection pill at instant `at` (main-queue clock).
    double pillTop(Seconds at) const;
    /// Selects `index` with an animated move from wherever the pill is now; without animation
    /// when the system asks for reduced motion. Nothing happens when `index` is already selected.
    void moveSelection(int index, HopMotion::SelectionKind kind);

private:
    void notify(Property property) { changed_.emit(property); }
    void setSelectionMove(std::optional<SelectionMove> move);

    MainQueue& queue_;
    Workspace& workspace_;
    Signal<Property> changed_;

    std::vector<SwitcherItem> items_;
    int selection_ = 0;
    std::optional<SelectionMove> selectionMove_;
    bool isMovingSelection_ = false;
    std::string query_;
    bool showsSearchField_ = false;
    bool showsNumbers_ = false;
    TextSize textSize_ = TextSize::medium;
    std::optional<std::string> leadTitle_;
    std::map<std::string, std::string> labels_;
    std::optional<std::string> searchPlaceholder_;
};

} // namespace trevlin
