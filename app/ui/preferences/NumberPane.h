// NumberPane: the Number Switcher tab: which modifiers with a digit switch to a numbered window.
#pragma once

// moc reads only the class declarations; the C++20 headers below are beyond its parser.
#ifndef Q_MOC_RUN
#include "ui/preferences/PreferencesServices.h"
#endif

#include <QWidget>

class QCheckBox;

namespace trevlin::ui {

class NumberPane : public QWidget {
    Q_OBJECT
public:
    explicit NumberPane(PreferencesServices& services, QWidget* parent = nullptr);
    void refresh();

private:
    PreferencesServices& s_;
    QCheckBox* withOption_ = nullptr;
    QCheckBox* withControl_ = nullptr;
    QCheckBox* withCommand_ = nullptr;
};

} // namespace trevlin::ui
