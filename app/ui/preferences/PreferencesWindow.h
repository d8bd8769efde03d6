// PreferencesWindow: "Trevlin Preferences", 580 by 730: the launch header above four tabs
// (General, Recent Switcher, Search, Number Switcher) whose selection is the state's
// `preferencesTab`. Every control is bound to its preference: a change is written at once, and
// the window shows the stored values again whenever the preferences change, whether here,
// elsewhere in Trevlin, in another process or by hand in the file. Closing hides the window; the
// program creates it once and keeps it.
#pragma once

// moc reads only the class declarations; the C++20 headers below are beyond its parser.
#ifndef Q_MOC_RUN
#include "trevlin/DefaultsDomain.h"
#include "ui/preferences/EditShortcutWindow.h"
#include "ui/preferences/PreferencesServices.h"
#endif

#include <QString>

class QFileSystemWatcher;
class QTabWidget;

namespace trevlin::ui {

class GeneralPane;
class LaunchHeader;
class NumberPane;
class RecentPane;
class SearchPane;

class PreferencesWindow : public EditShortcutWindow {
    Q_OBJECT
public:
    static constexpr int contentWidth = 580;
    static constexpr int contentHeight = 730;
    static constexpr int tabHeight = 620;

    explicit PreferencesWindow(PreferencesServices services, QWidget* parent = nullptr);
    ~PreferencesWindow() override;

    /// Shows the stored values in every pane.
    void refresh();

    QTabWidget* tabs() const { return tabs_; }
    LaunchHeader* header() const { return header_; }
    GeneralPane* generalPane() const { return general_; }
    RecentPane* recentPane() const { return recent_; }
    SearchPane* searchPane() const { return search_; }
    NumberPane* numberPane() const { return number_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void preferencesChanged();
    void watchFile();
    void rearmWatcher();
    void updateTabIcons();

    PreferencesServices s_;
    LaunchHeader* header_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    GeneralPane* general_ = nullptr;
    RecentPane* recent_ = nullptr;
    SearchPane* search_ = nullptr;
    NumberPane* number_ = nullptr;
    DefaultsObservation observation_;
    QFileSystemWatcher* watcher_ = nullptr;
    QString watchedFile_;
    QString watchedFolder_;
    bool refreshQueued_ = false;
    Subscription stateSubscription_;
};

} // namespace trevlin::ui
