/*
 * Shows three checkboxes that choose which modifiers, with a digit, switch to a numbered window.
 * Each box writes its own setting to the defaults as soon as it is toggled. `refresh` shows the
 * stored values again without causing any writes.
 */
#include "ui/preferences/NumberPane.h"

#include "trevlin/SettingKeys.h"
#include "ui/preferences/FormSection.h"
#include "ui/preferences/PaneControls.h"
#include "ui/preferences/PreferencesTexts.h"

#include <QVBoxLayout>

namespace trevlin::ui {

namespace T = PreferencesTexts;
using namespace PaneControls;

NumberPane::NumberPane(PreferencesServices& services, QWidget* parent)
    : QWidget(parent), s_(services) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    auto* section = new FormSection(QString::fromUtf8(T::numberHeader), this);
    withOption_ = toggle(T::numberOption, "numberWithOption");
    // The Option and Command boxes carry tooltips naming the Linux key that stands behind each
    // one.
    withOption_->setToolTip(QString::fromUtf8(T::optionKeyIsSuper));
    withControl_ = toggle(T::numberControl, "numberWithControl");
    withCommand_ = toggle(T::numberCommand, "numberWithCommand");
    withCommand_->setToolTip(QString::fromUtf8(T::commandKeyIsAlt));
    section->addRow(withOption_);
    section->addRow(withControl_);
    section->addRow(withCommand_);
    section->setFooter(QString::fromUtf8(T::numberFooter));
    layout->addWidget(section);
    layout->addStretch(1);
    // Each toggle writes at once; there is no apply step and no batching.
    connect(withOption_, &QCheckBox::toggled, this,
            [this](bool on) { SettingKeys::numberWithOption.write(*s_.defaults, on); });
    connect(withControl_, &QCheckBox::toggled, this,
            [this](bool on) { SettingKeys::numberWithControl.write(*s_.defaults, on); });
    connect(withCommand_, &QCheckBox::toggled, this,
            [this](bool on) { SettingKeys::numberWithCommand.write(*s_.defaults, on); });
    // The boxes are connected before this first `refresh`; `check` blocks their signals, so
    // reading the stored values does not write them back.
    refresh();
}

// This can be called at any time to pick up values changed elsewhere; writes happen only when the
// user toggles a box.
void NumberPane::refresh() {
    check(withOption_, SettingKeys::numberWithOption.read(*s_.defaults));
    check(withControl_, SettingKeys::numberWithControl.read(*s_.defaults));
    check(withCommand_, SettingKeys::numberWithCommand.read(*s_.defaults));
}

} // namespace trevlin::ui
