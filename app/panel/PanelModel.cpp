// The panel model's setters, the selection rule and the animated selection move.
#include "panel/PanelModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

namespace trevlin {

std::shared_ptr<PanelModel> PanelModel::create(MainQueue& queue, Workspace& workspace) {
    return std::make_shared<PanelModel>(Token{}, queue, workspace);
}

PanelModel::PanelModel(Token, MainQueue& queue, Workspace& workspace)
    : queue_(queue), workspace_(workspace) {}

Subscription PanelModel::observe(std::function<void(const Property&)> observer) {
    return changed_.connect(std::move(observer));
}

namespace {
// Assigns and answers whether the value changed.
template <typename T>
bool assign(T& field, T value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}
} // namespace

void PanelModel::setItems(std::vector<SwitcherItem> items) {
    if (assign(items_, std::move(items))) notify(Property::items);
}

void PanelModel::setSelection(int index) {
    const bool changed = assign(selection_, index);
    // A plain assignment is a jump: whatever move was running is over, so the highlight lands on
    // the new row at once. Only moveSelection keeps its own record.
    bool dropsMove = false;
    if (!isMovingSelection_ && selectionMove_) {
        selectionMove_.reset();
        dropsMove = true;
    }
    if (changed) notify(Property::selection);
    if (dropsMove) notify(Property::selectionMove);
}

void PanelModel::setSelectionMove(std::optional<SelectionMove> move) {
    if (assign(selectionMove_, std::move(move))) notify(Property::selectionMove);
}

void PanelModel::setQuery(std::string query) {
    if (assign(query_, std::move(query))) notify(Property::query);
}

void PanelModel::setShowsSearchField(bool shows) {
    if (assign(showsSearchField_, shows)) notify(Property::showsSearchField);
}

void PanelModel::setShowsNumbers(bool shows) {
    if (assign(showsNumbers_, shows)) notify(Property::showsNumbers);
}

void PanelModel::setTextSize(TextSize size) {
    if (assign(textSize_, size)) notify(Property::textSize);
}

void PanelModel::setLeadTitle(std::optional<std::string> title) {
    if (assign(leadTitle_, std::move(title))) notify(Property::leadTitle);
}

void PanelModel::setLabels(std::map<std::string, std::string> labels) {
    if (assign(labels_, std::move(labels))) notify(Property::labels);
}

void PanelModel::setSearchPlaceholder(std::optional<std::string> placeholder) {
    if (assign(searchPlaceholder_, std::move(placeholder))) notify(Property::searchPlaceholder);
}

double PanelModel::rowTop(int index) const {
    const double h = metrics().rowHeight();
    const double i = index;
    if (!leadTitle_) return h * i;
    return h * i + h * std::min(i + 1, 2.0);
}

double PanelModel::pillTop(Seconds at) const {
    const double target = rowTop(selection_);
    if (!selectionMove_) return target;
    const SelectionMove& move = *selectionMove_;
    const double elapsed = (at - move.start) * 1000.0;
    const double progress = HopMotion::selectionProgress(elapsed, move.rowsMoved, move.kind);
    // The target is read now, so a change of size or headings mid-move bends the path toward
    // the new place instead of finishing at the old one.
    return move.fromTop + progress * (target - move.fromTop);
}

void PanelModel::moveSelection(int index, HopMotion::SelectionKind kind) {
    if (index == selection_) return;
    if (workspace_.reduceMotion()) {
        setSelection(index);
        return;
    }
    const Seconds now = queue_.now();
    const double from = pillTop(now);
    // List distance, computed wide: indices are not clamped and may lie far apart.
    const std::int64_t distance =
        std::llabs(static_cast<std::int64_t>(index) - static_cast<std::int64_t>(selection_));
    const int rowsMoved =
        static_cast<int>(std::min<std::int64_t>(distance, std::numeric_limits<int>::max()));
    const SelectionMove move{Uuid::random(), from, rowsMoved, kind, now};

    isMovingSelection_ = true;
    setSelection(index);
    isMovingSelection_ = false;
    setSelectionMove(move);

    const double duration = HopMotion::selectionDuration(rowsMoved, kind);
    std::weak_ptr<PanelModel> weak = weak_from_this();
    queue_.asyncAfter(duration / 1000.0, [weak, move] {
        auto model = weak.lock();
        // A newer move or a plain assignment has replaced the record: leave that one alone.
        if (model && model->selectionMove_ == move) model->setSelectionMove(std::nullopt);
    });
}

} // namespace trevlin
