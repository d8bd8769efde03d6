/*
 * Builds the General preferences tab as a column of FormSections: the keyboard warning, start-up
 * options, appearance, the panel, issue reporting and quit. Each control writes its setting into
 * s_.defaults as soon as it changes, while refresh() reads the settings, the login item and the
 * tap status back into the controls. refresh() runs at construction, whenever AppState reports a
 * status change, and after the menu-bar toggle. Buttons hand their actions to the services, and
 * launch at login goes through flipLaunchAtLogin so a refusal is shown next to the switch.
 */
#include "ui/preferences/GeneralPane.h"

#include "trevlin/IssueReport.h"
#include "trevlin/SettingKeys.h"
#include "trevlin/TapStatusTexts.h"
#include "ui/alerts/Symbols.h"
#include "ui/preferences/FormSection.h"
#include "ui/preferences/PaneControls.h"
#include "ui/preferences/PreferencesTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace trevlin::ui {

namespace T = PreferencesTexts;
using namespace PaneControls;

GeneralPane::GeneralPane(PreferencesServices& services, QWidget* parent)
    : QWidget(parent), s_(services) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(14);

    // 1. The keyboard warning.
    warning_ = new FormSection(QString(), this);
    warning_->setObjectName("keyboardWarning");
    {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* symbol = new QLabel(row);
        symbol->setObjectName("warningSymbol");
        // The symbol is drawn at the pane's device pixel ratio, so it stays sharp on high-density
        // screens.
        symbol->setPixmap(Symbols::pixmap("exclamationmark.triangle.fill", 20,
                                          QColor(0xE0, 0x9B, 0x1A), devicePixelRatioF()));
        symbol->setAlignment(Qt::AlignTop);
        warningText_ = new QLabel(row);
        warningText_->setObjectName("warningText");
        warningText_->setWordWrap(true);
        warningText_->setTextFormat(Qt::PlainText);
        rowLayout->addWidget(symbol, 0, Qt::AlignTop);
        rowLayout->addWidget(warningText_, 1);
        warning_->addRow(row);
        auto* open = new QPushButton(QString::fromUtf8(T::openAccessibilitySettings));
        open->setObjectName("openAccessibilitySettings");
        // The pane does not open the settings itself; the services do.
        connect(open, &QPushButton::clicked, this, [this] { s_.openAccessibilitySettings(); });
        auto* buttonRow = new QWidget;
        auto* buttonLayout = new QHBoxLayout(buttonRow);
        buttonLayout->setContentsMargins(0, 0, 0, 0);
        buttonLayout->addStretch(1);
        buttonLayout->addWidget(open);
        warning_->addRow(buttonRow);
    }
    layout->addWidget(warning_);

    // 2. Launch at login and the menu-bar icon.
    startSection_ = new FormSection(QString(), this);
    launchAtLogin_ = toggle(T::launchAtLogin, "launchAtLogin");
    startSection_->addRow(launchAtLogin_);
    loginProblem_ = secondaryLabel(QString());
    loginProblem_->setObjectName("loginProblem");
    loginProblem_->hide();
    startSection_->addRow(loginProblem_);
    showMenuBarIcon_ = toggle(T::showMenuBarIcon, "showMenuBarIcon");
    startSection_->addRow(showMenuBarIcon_);
    layout->addWidget(startSection_);
    // Launch at login is not written to defaults; it goes to the login item, which can refuse the
    // change.
    connect(launchAtLogin_, &QCheckBox::toggled, this, [this](bool on) { flipLaunchAtLogin(on); });
    connect(showMenuBarIcon_, &QCheckBox::toggled, this, [this](bool on) {
        SettingKeys::showMenuBarIcon.write(*s_.defaults, on);
        refresh(); // the footer follows at once, even if the store refused the change
    });

    // 3. Appearance.
    auto* appearance = new FormSection(QString::fromUtf8(T::appearance), this);
    theme_ =
        picker({{T::themeAuto, "auto"}, {T::themeDark, "dark"}, {T::themeLight, "light"}}, "theme");
    appearance->addLabelledRow(QString::fromUtf8(T::theme), theme_);
    textSize_ = picker(
        {{T::sizeSmall, "small"}, {T::sizeMedium, "medium"}, {T::sizeLarge, "large"}}, "textSize");
    appearance->addLabelledRow(QString::fromUtf8(T::textSize), textSize_);
    layout->addWidget(appearance);
    connect(theme_, &QComboBox::currentIndexChanged, this, [this] {
        // An unknown raw value parses to nothing, and nothing is written.
        if (auto theme = themeFromRawValue(rawOf(theme_)))
            SettingKeys::theme.write(*s_.defaults, *theme);
    });
    connect(textSize_, &QComboBox::currentIndexChanged, this, [this] {
        if (auto size = textSizeFromRawValue(rawOf(textSize_)))
            SettingKeys::textSize.write(*s_.defaults, *size);
    });

    // 4. Panel.
    auto* panel = new FormSection(QString::fromUtf8(T::panel), this);
    panelScreen_ =
        picker({{T::screenPrimary, "primary"}, {T::screenActive, "active"}}, "panelScreen");
    panel->addLabelledRow(QString::fromUtf8(T::panelScreen), panelScreen_);
    {
        auto* widthControls = new QWidget;
        auto* widthLayout = new QHBoxLayout(widthControls);
        widthLayout->setContentsMargins(0, 0, 0, 0);
        width_ = new QSlider(Qt::Horizontal);
        width_->setObjectName("panelWidth");
        // The slider moves in whole steps: position n is 400 + 20n points.
        width_->setRange(0, (maximumWidth - minimumWidth) / widthStep);
        width_->setSingleStep(1);
        // A page step of 1 makes Page Up and Page Down move one width step, like the arrows.
        width_->setPageStep(1);
        // Gives the slider room to show its steps clearly.
        width_->setMinimumWidth(260);
        widthValue_ = new QLabel;
        widthValue_->setObjectName("panelWidthValue");
        // The label has a fixed width, so the slider does not shift as the number of digits
        // changes.
        widthValue_->setFixedWidth(40);
        widthValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        widthLayout->addWidget(width_, 1);
        widthLayout->addWidget(widthValue_);
        panel->addLabelledRow(QString::fromUtf8(T::width), widthControls);
    }
    hoverSelects_ = toggle(T::hoverSelects, "hoverSelects");
    panel->addRow(hoverSelects_);
    scrollSelects_ = toggle(T::scrollSelects, "scrollSelects");
    panel->addRow(scrollSelects_);
    layout->addWidget(panel);
    connect(panelScreen_, &QComboBox::currentIndexChanged, this, [this] {
        if (auto screen = panelScreenFromRawValue(rawOf(panelScreen_)))
            SettingKeys::panelScreen.write(*s_.defaults, *screen);
    });
    connect(width_, &QSlider::valueChanged, this, [this](int step) {
        // Example: step 3 gives minimumWidth + 3 × widthStep, which is both shown and stored.
        const double points = minimumWidth + widthStep * step;
        // The label shows the width truncated to a whole number.
        widthValue_->setText(QString::number(static_cast<long long>(points)));
        SettingKeys::panelWidth.write(*s_.defaults, points);
    });
    connect(hoverSelects_, &QCheckBox::toggled, this,
            [this](bool on) { SettingKeys::hoverSelects.write(*s_.defaults, on); });
    connect(scrollSelects_, &QCheckBox::toggled, this,
            [this](bool on) { SettingKeys::scrollSelects.write(*s_.defaults, on); });

    // 5. Report an issue.
    auto* report = new FormSection(QString(), this);
    {
        auto* button = new QPushButton(QString::fromUtf8(T::reportIssue));
        button->setObjectName("reportIssue");
        connect(button, &QPushButton::clicked, this, [this] { s_.showReportIssue(); });
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(button);
        rowLayout->addStretch(1);
        report->addRow(row);
    }
    // The footer is the start text, then the support address, then a full stop.
    report->setFooter(QString::fromUtf8(T::reportFooterStart) +
                      QString::fromUtf8(IssueReport::supportEmail.data(),
                                        qsizetype(IssueReport::supportEmail.size())) +
                      ".");
    layout->addWidget(report);

    // 6. Quit.
    auto* quitSection = new FormSection(QString(), this);
    {
        auto* button = new QPushButton(QString::fromUtf8(T::quit));
        button->setObjectName("quit");
        connect(button, &QPushButton::clicked, this, [this] { s_.quit(); });
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(button);
        rowLayout->addStretch(1);
        quitSection->addRow(row);
    }
    layout->addWidget(quitSection);
    layout->addStretch(1);

    // The subscription is kept for the pane's lifetime, and only status changes trigger a refresh.
    stateSubscription_ = s_.state.changed.connect([this](AppState::Field field) {
        if (field == AppState::Field::status) refresh();
    });
    // Fills every control from the stored settings before the pane is first shown.
    refresh();
}

void GeneralPane::flipLaunchAtLogin(bool on) {
    // An empty Failure means the change took effect.
    const LoginItem::Failure failure = s_.loginItem.setEnabled(on);
    if (!failure) {
        loginProblem_->hide();
        return;
    }
    // The switch shows the truth: whatever the system's record now says.
    check(launchAtLogin_, s_.loginItem.isEnabled());
    // The failure text is shown under the switch until a later change succeeds.
    loginProblem_->setText(QString::fromStdString(*failure));
    loginProblem_->show();
}

void GeneralPane::refresh() {
    // An explanation exists only for a status that needs the user's attention, and it drives both
    // the warning's visibility and its text.
    const auto explanation = tapStatusTexts(s_.state.status()).explanation;
    warning_->setVisible(explanation.has_value());
    if (explanation)
        warningText_->setText(
            QString::fromUtf8(explanation->data(), qsizetype(explanation->size())));

    // The switch follows the login item's own answer, not the stored defaults.
    check(launchAtLogin_, s_.loginItem.isEnabled());
    const DefaultsDomain& d = *s_.defaults;
    const bool iconShown = SettingKeys::showMenuBarIcon.read(d);
    check(showMenuBarIcon_, iconShown);
    // With the icon hidden, the start section's footer shows its explanation; otherwise the footer
    // disappears.
    startSection_->setFooter(iconShown ? QString() : QString::fromUtf8(T::hiddenIconFooter));
    select(theme_, rawValue(SettingKeys::theme.read(d)));
    select(textSize_, rawValue(SettingKeys::textSize.read(d)));
    select(panelScreen_, rawValue(SettingKeys::panelScreen.read(d)));
    const double points = SettingKeys::panelWidth.read(d);
    {
        // The blocker stops valueChanged from writing the rounded slider position back over the
        // stored width.
        const QSignalBlocker quiet(width_);
        // A width that is not a number (a hand-edited file) puts the slider at its start
        // rather than converting NaN to an integer.
        const double step =
            std::isfinite(points) ? std::round((points - minimumWidth) / widthStep) : 0.0;
        // Example: a stored width 2.6 steps above the minimum rounds to step 3. Anything past the
        // range is pinned to the slider's ends.
        width_->setValue(static_cast<int>(std::clamp(step, 0.0, double(width_->maximum()))));
    }
    // The label shows the stored width itself, not the slider step. The 1e15 bound keeps llround
    // inside the range of long long, and a non-finite or huge value shows 0.
    const bool shown = std::isfinite(points) && std::abs(points) < 1e15;
    widthValue_->setText(QString::number(shown ? std::llround(points) : 0LL));
    check(hoverSelects_, SettingKeys::hoverSelects.read(d));
    check(scrollSelects_, SettingKeys::scrollSelects.read(d));
}

} // namespace trevlin::ui
