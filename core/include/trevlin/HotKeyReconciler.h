// HotKeyReconciler: the one owner of the system hotkeys this process has disabled. It brings
// the disabled set to the wanted set while keeping the journal ahead of the keys: every key is
// journaled before it is disabled, and the journal goes only after every key is enabled again.
#pragma once

#include "trevlin/HotKeyJournal.h"

#include <cstdint>
#include <functional>
#include <set>

namespace trevlin {

class HotKeyReconciler {
public:
    using SetEnabled = std::function<void(std::int32_t hotKey, bool enabled)>;
    using OnBeginDisabling = std::function<void()>;

    HotKeyReconciler(HotKeyJournal journal, std::int32_t pid, SetEnabled setEnabled,
                     OnBeginDisabling onBeginDisabling);

    // Disable exactly `wanted`, re-enabling whatever is no longer wanted. The first key disabled
    // from an empty set also calls onBeginDisabling (which starts the watchdog) after the
    // journal names it. A journal that cannot be written does not stop the keys from changing.
    void sync(const std::set<std::int32_t>& wanted);

    // Enable every key this process disabled and remove the journal.
    void restore() { sync({}); }

    const std::set<std::int32_t>& disabled() const { return disabled_; }
    const HotKeyJournal& journal() const { return journal_; }
    std::int32_t pid() const { return pid_; }

private:
    HotKeyJournal journal_;
    std::int32_t pid_;
    SetEnabled setEnabled_;
    OnBeginDisabling onBeginDisabling_;
    std::set<std::int32_t> disabled_;
};

} // namespace trevlin
