// Small builders the panes share: toggles and pickers that carry their stored value and an
// object name (the preference they are bound to), so the panes and their tests find them alike.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace trevlin::ui::PaneControls {

inline QCheckBox* toggle(const char* text, const char* name) {
    auto* box = new QCheckBox(QString::fromUtf8(text));
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

/// A picker of (title, raw value) choices.
inline QComboBox* picker(std::initializer_list<std::pair<const char*, const char*>> choices,
                         const char* name) {
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromUtf8(name));
    for (const auto& [title, raw] : choices)
        combo->addItem(QString::fromUtf8(title), QString::fromUtf8(raw));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

/// Selects the choice with this raw value without telling the picker's listeners.
inline void select(QComboBox* combo, std::string_view raw) {
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(combo->findData(QString::fromUtf8(raw.data(), qsizetype(raw.size()))));
}

inline void check(QCheckBox* box, bool on) {
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

inline std::string rawOf(const QComboBox* combo) {
    return combo->currentData().toString().toStdString();
}

} // namespace trevlin::ui::PaneControls
