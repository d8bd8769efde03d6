// The menu-bar item's menu and its changes.
#include "shell/StatusItem.h"

#include <utility>

namespace trevlin {

namespace {

// Items default to the delegate as target and to no key equivalent.
MenuItem item(std::string title, MenuAction action, MenuTarget target = MenuTarget::delegate,
              std::optional<KeyEquivalent> key = std::nullopt) {
    MenuItem i;
    i.title = std::move(title);
    i.action = action;
    i.target = target;
    i.keyEquivalent = std::move(key);
    return i;
}

} // namespace

// The setters find the warning, its separator and the Pause item by index constants, so reordering
// this list needs those indices changed with it; choosing the warning opens Preferences, and it
// starts hidden with no title.
StatusItem::StatusItem() {
    MenuItem warning = item("", MenuAction::showPreferences);
    warning.isHidden = true;
    MenuItem warningSeparator = MenuItem::separator();
    warningSeparator.isHidden = true;
    menu_.items = {
        item("About Trevlin\u2026", MenuAction::showAbout),
        item("Check for Updates\u2026", MenuAction::checkForUpdates),
        item("Report an Issue\u2026", MenuAction::showReportIssue),
        MenuItem::separator(),
        warning,
        warningSeparator,
        item("Preferences\u2026", MenuAction::showPreferences, MenuTarget::delegate,
             KeyEquivalent{",", false}),
        item("Pause Keyboard Shortcuts", MenuAction::togglePause),
        MenuItem::separator(),
        item("Quit Trevlin", MenuAction::terminate, MenuTarget::application,
             KeyEquivalent{"q", false}),
    };
}

// Notifies only when the alert or its description differs from the current one; repeating the same
// pair emits nothing.
void StatusItem::setAlert(MenuBarAlert alert, std::optional<std::string> description) {
    if (alert == alert_ && description == alertDescription_) return;
    alert_ = alert;
    alertDescription_ = std::move(description);
    changed.emit();
}

// A title shows both the warning and its separator, and nothing hides both and clears the title to
// empty; setWarning("X") twice in a row emits once.
void StatusItem::setWarning(std::optional<std::string> title) {
    MenuItem& warning = menu_.items[warningIndex];
    MenuItem& separator = menu_.items[warningSeparatorIndex];
    const bool hidden = !title.has_value();
    std::string newTitle = title.value_or("");
    if (warning.title == newTitle && warning.isHidden == hidden && separator.isHidden == hidden)
        return;
    warning.title = std::move(newTitle);
    warning.isHidden = hidden;
    separator.isHidden = hidden;
    changed.emit();
}

// The Pause item's checkmark mirrors the paused state, and an unchanged state emits nothing.
void StatusItem::setPaused(bool paused) {
    MenuItem& pause = menu_.items[pauseIndex];
    if (pause.isChecked == paused) return;
    pause.isChecked = paused;
    changed.emit();
}

// While any alert other than normal is shown, no hop is counted or announced and the result is
// false.
bool StatusItem::hopAfterSwitch() {
    if (alert_ != MenuBarAlert::normal) return false;
    ++hops_;
    hopped.emit();
    return true;
}

} // namespace trevlin
