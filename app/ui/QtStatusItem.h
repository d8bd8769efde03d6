// The status item on screen: a tray icon (StatusNotifierItem or XEmbed, whichever the session
// offers) with the drawn mark, its hop after a switch and its warning variant, the tool tip, and
// the menu with its check mark and shortcuts. It follows the StatusItem model and sends the
// chosen item's action back.
//
// Without a tray host the application still runs: the item says so once in the log, and opening
// Trevlin again remains the way to its preferences.
#pragma once

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"
#include "shell/Menu.h"
#include "shell/StatusItem.h"
#include "support/Signal.h"
#include "ui/MenuBarGlyph.h"

#include <QIcon>
#include <QKeySequence>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace trevlin::ui {

class QtStatusItem final : public QObject {
    Q_OBJECT

public:
    static constexpr std::string_view noTrayMessage =
        "Trevlin: no system tray is available; open Trevlin again to reach its preferences";

    /// `item` and the services outlive this object. `perform` carries out a chosen item's action.
    /// `noTrayLogged` lives as long as the program: the missing tray is logged once per run,
    /// however often the item is installed again.
    QtStatusItem(StatusItem& item, MainQueue& queue, Workspace& workspace, Log& log,
                 std::function<void(MenuAction)> perform, bool& noTrayLogged);
    ~QtStatusItem() override;

    QMenu& menu() { return *menu_; }
    QSystemTrayIcon& trayIcon() { return *tray_; }
    const MenuBarGlyph& glyph() const { return *glyph_; }
    /// The action made for the model's item at `index` of its menu.
    QAction* action(std::size_t index) const { return actions_.at(index); }
    /// Whether a tray host took the icon.
    bool isShownInTray() const { return shownInTray_; }

    /// The key sequence of a key equivalent: the desktop's Ctrl where the model says Command.
    static QKeySequence keySequence(const KeyEquivalent& key);

private:
    void buildMenu();
    void refresh();
    void showImage(const MenuBarGlyph::Image& image);

    StatusItem& item_;
    std::function<void(MenuAction)> perform_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::vector<QAction*> actions_;
    std::shared_ptr<MenuBarGlyph> glyph_;
    QIcon idleIcon_;
    QIcon warningIcon_;
    Subscription changed_;
    Subscription hopped_;
    bool shownInTray_ = false;
};

} // namespace trevlin::ui
