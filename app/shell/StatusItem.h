// StatusItem: the menu-bar item as an observable model: its menu (with the warning item and the
// pause check mark), the icon's alert and tool tip, and the hop after a switch. The toolkit's
// status-bar item and the glyph animation follow it; nothing here draws.
//
// One instance exists while the item is installed; removing the item drops it, and installing it
// again starts from a fresh one.
#pragma once

#include "shell/Menu.h"
#include "support/Signal.h"
#include "trevlin/MenuBarAlert.h"

#include <cstddef>
#include <optional>
#include <string>

namespace trevlin {

class StatusItem {
public:
    /// Positions in `menu().items`.
    static constexpr std::size_t aboutIndex = 0;
    static constexpr std::size_t checkForUpdatesIndex = 1;
    static constexpr std::size_t reportIssueIndex = 2;
    static constexpr std::size_t warningIndex = 4;
    static constexpr std::size_t warningSeparatorIndex = 5;
    static constexpr std::size_t preferencesIndex = 6;
    static constexpr std::size_t pauseIndex = 7;
    static constexpr std::size_t quitIndex = 9;

    /// The menu with the warning hidden, unpaused, the normal icon and no tool tip.
    StatusItem();

    const Menu& menu() const { return menu_; }
    const MenuItem& warningItem() const { return menu_.items[warningIndex]; }
    const MenuItem& warningSeparator() const { return menu_.items[warningSeparatorIndex]; }
    const MenuItem& pauseItem() const { return menu_.items[pauseIndex]; }

    MenuBarAlert alert() const { return alert_; }
    /// The icon's tool tip: the short warning, none when healthy.
    const std::optional<std::string>& toolTip() const { return alertDescription_; }
    /// What the icon image says to assistive technology.
    std::string imageDescription() const { return alertDescription_.value_or("Trevlin"); }
    /// Hops played since the item was installed.
    int hops() const { return hops_; }

    /// The glyph's alert. Nothing happens when both equal what is shown; otherwise the icon
    /// switches template image and tool tip, and an alert cuts a running hop short.
    void setAlert(MenuBarAlert alert, std::optional<std::string> description);
    /// The warning item's title, hidden with its separator when there is none.
    void setWarning(std::optional<std::string> title);
    /// The pause item's check mark.
    void setPaused(bool paused);
    /// The hop after a switch: false, and nothing happens, while an alert is shown, so the
    /// warning icon stays put.
    bool hopAfterSwitch();

    /// After every change of the menu, the alert or the tool tip.
    Signal<> changed;
    /// When a hop starts.
    Signal<> hopped;

private:
    Menu menu_;
    MenuBarAlert alert_ = MenuBarAlert::normal;
    std::optional<std::string> alertDescription_;
    int hops_ = 0;
};

} // namespace trevlin
