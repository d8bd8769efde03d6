// SearchPane: the Search tab: which keys arm Fast Search when held alone, the search shortcut,
// and the mismatch and windowless switches of the search panel.
#pragma once

// moc reads only the class declarations; the C++20 headers below are beyond its parser.
#ifndef Q_MOC_RUN
#include "trevlin/SettingValues.h"
#include "ui/preferences/PreferencesServices.h"
#endif

#include <QWidget>
#include <array>

class QCheckBox;

namespace trevlin::ui {

class ShortcutField;

class SearchPane : public QWidget {
    Q_OBJECT
public:
    explicit SearchPane(PreferencesServices& services, QWidget* parent = nullptr);

    void refresh();

    /// A toggle that is on while `key` is among the Fast Search keys; flipping it adds or removes
    /// the key.
    QCheckBox* fastKeyToggle(const char* label, FastSearchKey key);

    ShortcutField* searchShortcut() const { return searchShortcut_; }

private:
    PreferencesServices& s_;
    std::array<QCheckBox*, allFastSearchKeys.size()> fastKeys_{};
    ShortcutField* searchShortcut_ = nullptr;
    QCheckBox* allowMismatch_ = nullptr;
    QCheckBox* showWindowless_ = nullptr;
};

} // namespace trevlin::ui
