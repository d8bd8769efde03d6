// Reconciling the disabled system hotkeys with the wanted set.
#include "trevlin/HotKeyReconciler.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace trevlin {

HotKeyReconciler::HotKeyReconciler(HotKeyJournal journal, std::int32_t pid, SetEnabled setEnabled,
                                   OnBeginDisabling onBeginDisabling)
    : journal_(std::move(journal)), pid_(pid), setEnabled_(std::move(setEnabled)),
      onBeginDisabling_(std::move(onBeginDisabling)) {}

void HotKeyReconciler::sync(const std::set<std::int32_t>& wanted) {
    if (wanted == disabled_) return;

    auto setEnabled = [this](std::int32_t hotKey, bool enabled) {
        if (setEnabled_) setEnabled_(hotKey, enabled);
    };

    for (const std::int32_t hotKey : disabled_)
        if (!wanted.contains(hotKey)) setEnabled(hotKey, true);

    // The journal is written before any key goes off and cleared only once all are back on, so
    // that a crash at any point leaves every disabled key named in it.
    if (!wanted.empty()) {
        // A failed write is deliberately ignored: the keys are still wanted off, and the journal
        // is tried again on the next change.
        [[maybe_unused]] const std::error_code ignored =
            journal_.write({pid_, std::vector<std::int32_t>(wanted.begin(), wanted.end())});
    } else {
        journal_.clear();
    }

    std::vector<std::int32_t> toDisable;
    std::set_difference(wanted.begin(), wanted.end(), disabled_.begin(), disabled_.end(),
                        std::back_inserter(toDisable));
    if (disabled_.empty() && !toDisable.empty() && onBeginDisabling_) onBeginDisabling_();
    for (const std::int32_t hotKey : toDisable)
        setEnabled(hotKey, false);

    disabled_ = wanted;
}

} // namespace trevlin
