// AboutBox: "About Trevlin": the application icon, the name and the version the program was built
// with, like a desktop's standard about panel. Created once and kept; Escape or the window's close
// button hides it.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace trevlin::ui {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int iconSize = 96;

    /// `version` is the short version string, `build` the build number (empty when unknown).
    AboutBox(const QString& version, const QString& build, QWidget* parent = nullptr);

    QLabel* nameLabel() const { return name_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* iconLabel() const { return icon_; }

    /// "Version 1.4 (42)", or without the build in parentheses when there is none.
    static QString versionText(const QString& version, const QString& build);

private:
    QLabel* icon_;
    QLabel* name_;
    QLabel* version_;
};

} // namespace trevlin::ui
