/*
 * Builds the Search tab: a Fast Search section with one toggle per key, then a section with the
 * search shortcut and two toggles. `fastKeyToggle` files each key's box in `fastKeys_` at the
 * key's enum value, and `refresh` walks `allFastSearchKeys` to set every box from the stored key
 * set. Each toggle writes its setting at once. The Fast Search toggles do so by reading the whole
 * set, adding or removing one key and writing it back.
 */
#include "ui/preferences/SearchPane.h"

#include "trevlin/SettingKeys.h"
#include "ui/preferences/FormSection.h"
#include "ui/preferences/PaneControls.h"
#include "ui/preferences/PreferencesTexts.h"
#include "ui/preferences/ShortcutField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace trevlin::ui {

namespace T = PreferencesTexts;
using namespace PaneControls;

SearchPane::SearchPane(PreferencesServices& services, QWidget* parent)
    : QWidget(parent), s_(services) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(14);

    auto* fast = new FormSection(QString::fromUtf8(T::fastSearchWith), this);
    {
        // X11 does not report the Fn key, so it cannot arm Fast Search here; its toggle still
        // shows the stored choice.
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        // Made through `fastKeyToggle` like the others, so the Fn key also has a box in
        // `fastKeys_` for `refresh` to set.
        QCheckBox* fn = fastKeyToggle(T::fastFunction, FastSearchKey::function);
        fn->setEnabled(false);
        fn->setToolTip(QString::fromUtf8(T::fnNotAvailable));
        rowLayout->addWidget(fn);
        auto* note = secondaryLabel(QString::fromUtf8(T::fnNotAvailable));
        note->setObjectName("fnNotAvailable");
        note->setWordWrap(false);
        rowLayout->addWidget(note);
        rowLayout->addStretch(1);
        fast->addRow(row);
    }
    // The four keys that can be armed here, each with a tooltip naming the key it corresponds to.
    const std::array<std::pair<const char*, FastSearchKey>, 4> others{{
        {T::fastLeftCommand, FastSearchKey::leftCommand},
        {T::fastRightCommand, FastSearchKey::rightCommand},
        {T::fastLeftOption, FastSearchKey::leftOption},
        {T::fastRightOption, FastSearchKey::rightOption},
    }};
    for (const auto& [label, key] : others) {
        QCheckBox* box = fastKeyToggle(label, key);
        // The left and right command keys get the Alt note; the two option keys get the Super
        // note.
        const bool command =
            key == FastSearchKey::leftCommand || key == FastSearchKey::rightCommand;
        box->setToolTip(QString::fromUtf8(command ? T::commandKeyIsAlt : T::optionKeyIsSuper));
        fast->addRow(box);
    }
    fast->setFooter(QString::fromUtf8(T::fastSearchFooter));
    layout->addWidget(fast);

    auto* search = new FormSection(QString(), this);
    // The field reads the stored shortcut through the first callback and stores a recorded or
    // cleared one through the second.
    searchShortcut_ = new ShortcutField(
        QString::fromUtf8(T::searchWith),
        [this] { return SettingKeys::searchShortcut.read(*s_.defaults); },
        [this](const std::optional<Shortcut>& shortcut) {
            SettingKeys::searchShortcut.write(*s_.defaults, shortcut);
        },
        s_.recorder, s_.state, s_.keyboardLayout);
    searchShortcut_->setObjectName("searchShortcut");
    search->addRow(searchShortcut_);
    allowMismatch_ = toggle(T::allowMismatch, "searchAllowMismatch");
    search->addRow(allowMismatch_);
    showWindowless_ = toggle(T::showWindowless, "searchShowWindowless");
    search->addRow(showWindowless_);
    search->setFooter(QString::fromUtf8(T::searchFooter));
    layout->addWidget(search);
    layout->addStretch(1);
    connect(allowMismatch_, &QCheckBox::toggled, this,
            [this](bool on) { SettingKeys::searchAllowMismatch.write(*s_.defaults, on); });
    connect(showWindowless_, &QCheckBox::toggled, this,
            [this](bool on) { SettingKeys::searchShowWindowless.write(*s_.defaults, on); });

    // Runs last, once every box is filed in `fastKeys_`.
    refresh();
}

// The object name is the key's raw value; the temporary string lives only until this statement
// ends.
QCheckBox* SearchPane::fastKeyToggle(const char* label, FastSearchKey key) {
    QCheckBox* box = toggle(label, std::string(rawValue(key)).c_str());
    // The enum value is the index, so each key's value must be below `allFastSearchKeys.size()`.
    fastKeys_[static_cast<std::size_t>(key)] = box;
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
        // A fresh read keeps any keys changed elsewhere since the last refresh.
        FastSearchKeys keys = SettingKeys::fastSearchKeys.read(*s_.defaults);
        if (on)
            keys.insert(key);
        else
            keys.erase(key);
        SettingKeys::fastSearchKeys.write(*s_.defaults, keys);
    });
    return box;
}

// `check` is called for every key in `allFastSearchKeys`, including the disabled Fn box.
void SearchPane::refresh() {
    const FastSearchKeys keys = SettingKeys::fastSearchKeys.read(*s_.defaults);
    for (FastSearchKey key : allFastSearchKeys)
        check(fastKeys_[static_cast<std::size_t>(key)], keys.contains(key));
    searchShortcut_->refresh();
    check(allowMismatch_, SettingKeys::searchAllowMismatch.read(*s_.defaults));
    check(showWindowless_, SettingKeys::searchShowWindowless.read(*s_.defaults));
}

} // namespace trevlin::ui
