// GeneralPane: the first tab of the preferences: the keyboard warning while the keyboard is not
// healthy, launch at login and the menu-bar icon, the panel's appearance, screen, width, hover
// and scroll, and the ways to report an issue and to quit. Every control writes its preference
// at once; `refresh` shows the stored values again.
#pragma once

// moc reads only the class declarations; the C++20 headers below are beyond its parser.
#ifndef Q_MOC_RUN
#include "support/Signal.h"
#include "ui/preferences/PreferencesServices.h"
#endif

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace trevlin::ui {

class FormSection;

class GeneralPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 400;
    static constexpr int maximumWidth = 1000;
    static constexpr int widthStep = 20;

    explicit GeneralPane(PreferencesServices& services, QWidget* parent = nullptr);

    /// Shows the stored values, the keyboard's health and the login item's state.
    void refresh();

private:
    void flipLaunchAtLogin(bool on);

    PreferencesServices& s_;
    FormSection* warning_ = nullptr;
    QLabel* warningText_ = nullptr;
    QCheckBox* launchAtLogin_ = nullptr;
    QLabel* loginProblem_ = nullptr;
    QCheckBox* showMenuBarIcon_ = nullptr;
    FormSection* startSection_ = nullptr;
    QComboBox* theme_ = nullptr;
    QComboBox* textSize_ = nullptr;
    QComboBox* panelScreen_ = nullptr;
    QSlider* width_ = nullptr;
    QLabel* widthValue_ = nullptr;
    QCheckBox* hoverSelects_ = nullptr;
    QCheckBox* scrollSelects_ = nullptr;
    Subscription stateSubscription_;
};

} // namespace trevlin::ui
