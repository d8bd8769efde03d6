// RecentPane: the Recent Switcher tab: one section per stored switcher (enabled, its two
// shortcuts, which windows it lists and where minimized, hidden and windowless items go), then
// the panel delay and type-to-search toggles with the keys explained. Each edit writes the
// changed switcher back into the stored list, found by its id in a fresh read, so a change made
// elsewhere to another switcher is kept.
#pragma once

// moc reads only the class declarations; the C++20 headers below are beyond its parser.
#ifndef Q_MOC_RUN
#include "support/Signal.h"
#include "trevlin/ItemDisplay.h"
#include "trevlin/SwitcherConfig.h"
#include "trevlin/Uuid.h"
#include "ui/preferences/PreferencesServices.h"
#endif

#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QVBoxLayout;

namespace trevlin::ui {

class FormSection;
class ShortcutField;

class RecentPane : public QWidget {
    Q_OBJECT
public:
    explicit RecentPane(PreferencesServices& services, QWidget* parent = nullptr);

    /// Shows the stored values. When the stored switchers are other ones than those shown (added,
    /// removed, reordered elsewhere) the sections are rebuilt, after the current event.
    void refresh();

    /// The three-way picker for minimized, hidden and windowless items.
    static QComboBox* displayPicker(const char* name);

    struct SwitcherSection {
        Uuid id;
        FormSection* section = nullptr;
        QCheckBox* enabled = nullptr;
        ShortcutField* next = nullptr;
        ShortcutField* previous = nullptr;
        QComboBox* scope = nullptr;
        QWidget* scopeRow = nullptr;
        QCheckBox* onePerApp = nullptr;
        QComboBox* spaces = nullptr;
        QWidget* spacesRow = nullptr;
        QComboBox* minimized = nullptr;
        QWidget* minimizedRow = nullptr;
        QComboBox* hidden = nullptr;
        QWidget* hiddenRow = nullptr;
        QComboBox* windowless = nullptr;
        QWidget* windowlessRow = nullptr;
    };
    const std::vector<SwitcherSection>& switcherSections() const { return sections_; }

private:
    void rebuild();
    void addSwitcherSection(const SwitcherConfig& config);
    /// Changes the stored switcher `id` (if it is still stored) and writes the list back.
    void edit(const Uuid& id, const std::function<void(SwitcherConfig&)>& change);
    void showSwitcher(SwitcherSection& section, const SwitcherConfig& config);

    PreferencesServices& s_;
    QVBoxLayout* switcherLayout_ = nullptr;
    std::vector<SwitcherSection> sections_;
    QCheckBox* showPanelAfterDelay_ = nullptr;
    QCheckBox* typeToSearch_ = nullptr;
    bool rebuildQueued_ = false;
};

} // namespace trevlin::ui
