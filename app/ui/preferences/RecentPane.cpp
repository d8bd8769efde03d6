/*
 * Builds the Recent Switcher tab: one section per stored switcher, stacked in `switcherLayout_`,
 * above a fixed section with two toggles. Every switcher control routes its change through `edit`,
 * which writes the whole list back and then calls `refresh`. `refresh` compares the stored ids
 * with the shown ones. It either fills each section from its config or queues a `rebuild`, which
 * deletes the sections and makes them again from a fresh read. The two bottom toggles write their
 * own keys directly and are never rebuilt.
 */
#include "ui/preferences/RecentPane.h"

#include "trevlin/SettingKeys.h"
#include "ui/preferences/FormSection.h"
#include "ui/preferences/PaneControls.h"
#include "ui/preferences/PreferencesTexts.h"
#include "ui/preferences/ShortcutField.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace trevlin::ui {

namespace T = PreferencesTexts;
using namespace PaneControls;

namespace {

// Keeps the stored order, so a reordering alone also counts as a difference: stored [A, B] against
// shown [B, A] compare unequal.
std::vector<Uuid> idsOf(const std::vector<SwitcherConfig>& configs) {
    std::vector<Uuid> ids;
    for (const auto& c : configs)
        ids.push_back(c.id);
    return ids;
}

} // namespace

// Each item pairs its text with a raw string, and `displayRow` parses that string back with
// `itemDisplayFromRawValue`.
QComboBox* RecentPane::displayPicker(const char* name) {
    return picker(
        {{T::displayShow, "normal"}, {T::displayAtBottom, "atBottom"}, {T::displayHide, "hidden"}},
        name);
}

// The switcher sections go into the nested `switcherLayout_`, which is added to the outer layout
// first, so sections made by later rebuilds still land above the fixed section.
RecentPane::RecentPane(PreferencesServices& services, QWidget* parent)
    : QWidget(parent), s_(services) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(14);
    switcherLayout_ = new QVBoxLayout;
    switcherLayout_->setContentsMargins(0, 0, 0, 0);
    switcherLayout_->setSpacing(14);
    layout->addLayout(switcherLayout_);

    auto* last = new FormSection(QString(), this);
    showPanelAfterDelay_ = toggle(T::showPanelAfterDelay, "showPanelAfterDelay");
    last->addRow(showPanelAfterDelay_);
    typeToSearch_ = toggle(T::typeToSearch, "typeToSearch");
    last->addRow(typeToSearch_);
    last->setFooter(QString::fromUtf8(T::recentFooter));
    layout->addWidget(last);
    layout->addStretch(1);
    // These two settings are not part of the switcher list, so they bypass `edit` and write their
    // own keys.
    connect(showPanelAfterDelay_, &QCheckBox::toggled, this,
            [this](bool on) { SettingKeys::showPanelAfterDelay.write(*s_.defaults, on); });
    connect(typeToSearch_, &QCheckBox::toggled, this,
            [this](bool on) { SettingKeys::typeToSearch.write(*s_.defaults, on); });

    // Makes the first sections and fills every control through `refresh`.
    rebuild();
}

// The flag is cleared first, so the `refresh` at the end can queue another rebuild if the list
// changed again meanwhile.
void RecentPane::rebuild() {
    rebuildQueued_ = false;
    for (auto& section : sections_)
        section.section->deleteLater();
    sections_.clear();
    for (const auto& config : SettingKeys::switchers.read(*s_.defaults))
        addSwitcherSection(config);
    refresh();
}

// Handlers capture the switcher's id, not its position, so they still reach the right entry after
// a reorder; for a removed id `edit` writes nothing.
void RecentPane::addSwitcherSection(const SwitcherConfig& config) {
    SwitcherSection s;
    s.id = config.id;
    s.section = new FormSection(QString(), this);
    s.section->setObjectName("switcher");
    const Uuid id = config.id;

    s.enabled = toggle(T::enabled, "enabled");
    s.section->addRow(s.enabled);
    connect(s.enabled, &QCheckBox::toggled, this,
            [this, id](bool on) { edit(id, [on](SwitcherConfig& c) { c.enabled = on; }); });

    // Each reader reads the list again on every call and returns nothing once the id is no longer
    // stored.
    auto readShortcut = [this, id](bool next) {
        return [this, id, next]() -> std::optional<Shortcut> {
            for (const auto& c : SettingKeys::switchers.read(*s_.defaults))
                if (c.id == id) return next ? c.next : c.previous;
            return std::nullopt;
        };
    };
    // The `[&]` capture is enough because `edit` runs the change before it returns.
    auto writeShortcut = [this, id](bool next) {
        return [this, id, next](const std::optional<Shortcut>& shortcut) {
            edit(id, [&](SwitcherConfig& c) { (next ? c.next : c.previous) = shortcut; });
        };
    };
    s.next = new ShortcutField(QString::fromUtf8(T::activateWith), readShortcut(true),
                               writeShortcut(true), s_.recorder, s_.state, s_.keyboardLayout);
    s.next->setObjectName("next");
    s.section->addRow(s.next);
    s.previous = new ShortcutField(QString::fromUtf8(T::moveUpWith), readShortcut(false),
                                   writeShortcut(false), s_.recorder, s_.state, s_.keyboardLayout);
    s.previous->setObjectName("previous");
    s.section->addRow(s.previous);

    s.scope = picker({{T::allApps, "allApps"}, {T::activeApp, "activeApp"}}, "scope");
    s.scopeRow = s.section->addLabelledRow(QString::fromUtf8(T::showWindowsOf), s.scope);
    // If the raw string does not parse, nothing is written.
    connect(s.scope, &QComboBox::currentIndexChanged, this, [this, id, combo = s.scope] {
        if (auto scope = windowScopeFromRawValue(rawOf(combo)))
            edit(id, [&](SwitcherConfig& c) { c.scope = *scope; });
    });

    s.onePerApp = toggle(T::onePerApp, "onePerApp");
    s.section->addRow(s.onePerApp);
    connect(s.onePerApp, &QCheckBox::toggled, this,
            [this, id](bool on) { edit(id, [on](SwitcherConfig& c) { c.onePerApp = on; }); });

    s.spaces = picker({{T::allSpaces, "all"}, {T::visibleSpaces, "visible"}}, "spaces");
    s.spacesRow = s.section->addLabelledRow(QString::fromUtf8(T::showWindowsFrom), s.spaces);
    connect(s.spaces, &QComboBox::currentIndexChanged, this, [this, id, combo = s.spaces] {
        if (auto spaces = spacesOptionFromRawValue(rawOf(combo)))
            edit(id, [&](SwitcherConfig& c) { c.spaces = *spaces; });
    });

    // The pointer to member lets the minimized, hidden and windowless pickers share one handler.
    // `combo` and `row` are references into `s`, so they are set before `s` is copied into
    // `sections_`.
    auto displayRow = [&](const char* label, const char* name, QComboBox*& combo, QWidget*& row,
                          ItemDisplay SwitcherConfig::*field) {
        combo = displayPicker(name);
        row = s.section->addLabelledRow(QString::fromUtf8(label), combo);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, id, combo, field] {
            if (auto display = itemDisplayFromRawValue(rawOf(combo)))
                edit(id, [&](SwitcherConfig& c) { c.*field = *display; });
        });
    };
    displayRow(T::minimizedWindows, "minimized", s.minimized, s.minimizedRow,
               &SwitcherConfig::minimized);
    displayRow(T::hiddenWindows, "hidden", s.hidden, s.hiddenRow, &SwitcherConfig::hidden);
    displayRow(T::windowlessApps, "windowless", s.windowless, s.windowlessRow,
               &SwitcherConfig::windowless);

    switcherLayout_->addWidget(s.section);
    // Sections are appended in stored order, which `refresh` relies on to pair sections with
    // configs by index.
    sections_.push_back(s);
}

// Reads the list fresh and changes only the matching entry. When the id is gone, nothing is
// written and no refresh follows.
void RecentPane::edit(const Uuid& id, const std::function<void(SwitcherConfig&)>& change) {
    auto configs = SettingKeys::switchers.read(*s_.defaults);
    const auto found =
        std::find_if(configs.begin(), configs.end(), [&](const auto& c) { return c.id == id; });
    if (found == configs.end()) return;
    change(*found);
    SettingKeys::switchers.write(*s_.defaults, configs);
    // The rows that depend on the scope and one-per-app follow at once.
    refresh();
}

// The stored `onePerApp` counts only for all apps. With scope activeApp, the one-per-app box and
// the windowless row are hidden, and the spaces, minimized and hidden rows are shown. With allApps
// and one-per-app on, only the one-per-app box shows, and all four rows are hidden.
void RecentPane::showSwitcher(SwitcherSection& s, const SwitcherConfig& c) {
    check(s.enabled, c.enabled);
    s.next->refresh();
    s.previous->refresh();
    select(s.scope, rawValue(c.scope));
    check(s.onePerApp, c.onePerApp);
    select(s.spaces, rawValue(c.spaces));
    select(s.minimized, rawValue(c.minimized));
    select(s.hidden, rawValue(c.hidden));
    select(s.windowless, rawValue(c.windowless));

    const bool allApps = c.scope == WindowScope::allApps;
    const bool onePerApp = allApps && c.onePerApp;
    s.onePerApp->setVisible(allApps);
    s.spacesRow->setVisible(!onePerApp);
    s.minimizedRow->setVisible(!onePerApp);
    s.hiddenRow->setVisible(!onePerApp);
    s.windowlessRow->setVisible(!onePerApp && allApps);
}

// `std::exchange` returns the old flag, so only the first mismatching refresh arms the timer.
// While one is pending, switcher values are left alone and filled by the rebuild's own refresh.
void RecentPane::refresh() {
    const auto configs = SettingKeys::switchers.read(*s_.defaults);
    std::vector<Uuid> shown;
    for (const auto& section : sections_)
        shown.push_back(section.id);
    if (idsOf(configs) != shown) {
        // Sections are not destroyed from inside a control's own signal; rebuild right after.
        if (!std::exchange(rebuildQueued_, true))
            QTimer::singleShot(0, this, [this] { rebuild(); });
    } else {
        // Equal id lists imply equal sizes, so indexing both vectors with `i` stays in range.
        for (std::size_t i = 0; i < configs.size(); ++i)
            showSwitcher(sections_[i], configs[i]);
    }
    check(showPanelAfterDelay_, SettingKeys::showPanelAfterDelay.read(*s_.defaults));
    check(typeToSearch_, SettingKeys::typeToSearch.read(*s_.defaults));
}

} // namespace trevlin::ui
