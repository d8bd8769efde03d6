// The shell's toolkit services on Qt: the application object's side of the delegate (launch
// event, status item, windows, termination), signal delivery on the Qt main queue, and the
// application's own windows as the tracker sees them.
#pragma once

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/OwnWindows.h"
#include "platform/Workspace.h"
#include "platform/qt/QtMainQueue.h"
#include "shell/ShellPorts.h"
#include "ui/QtStatusItem.h"
#include "ui/ShellWindows.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QWidget;

namespace trevlin::ui {

class QtApplicationUi final : public ApplicationUi {
public:
    struct Services {
        MainQueue& queue;
        Workspace& workspace;
        Log& log;
    };

    /// `launchedAtLogin`: the program was started by the session's autostart entry.
    QtApplicationUi(Services services, bool launchedAtLogin);
    ~QtApplicationUi() override;

    /// The delegate's menu actions and termination; set once the delegate exists.
    std::function<void(MenuAction)> perform;
    /// Ends the program after the delegate's termination work (the event loop's exit).
    std::function<void()> quit;
    void setWindows(ShellWindows windows) { windows_ = std::move(windows); }

    std::optional<LaunchEvent> currentLaunchEvent() override;
    void installMainMenu(const Menu& menu) override;
    void installStatusItem(StatusItem& item) override;
    void removeStatusItem() override;
    void showAboutPanel() override;
    std::optional<WindowNumber> createWindow(const WindowRequest& request) override;
    void terminate() override;

    /// Present while the status item is installed.
    QtStatusItem* statusItem() { return statusItem_.get(); }
    /// Shows an alert through the windows' hook (nothing without one).
    void alert(const std::string& title, const std::string& text);

private:
    Services services_;
    bool launchedAtLogin_;
    ShellWindows windows_;
    std::unique_ptr<QtStatusItem> statusItem_;
    std::optional<Menu> mainMenu_;
    bool noTrayLogged_ = false;
};

class QtSignalSources final : public SignalSources {
public:
    explicit QtSignalSources(qt::QtMainQueue& queue) : queue_(queue) {}
    bool watch(int signal, std::function<void()> handler) override {
        return queue_.watchSignal(signal, std::move(handler));
    }

private:
    qt::QtMainQueue& queue_;
};

/// Trevlin's own top-level windows: their X window id is their number.
class QtOwnWindows final : public QObject, public OwnWindows {
    Q_OBJECT

public:
    explicit QtOwnWindows(MainQueue& queue);
    std::vector<OwnWindow> windows() override;
    Cancellable subscribeBecameKey(std::function<void(const OwnWindow&)> handler) override;
    bool deminiaturize(WindowNumber window) override;
    bool makeKeyAndOrderFront(WindowNumber window) override;
    bool performClose(WindowNumber window) override;

private:
    QWidget* find(WindowNumber window) const;
    MainQueue& queue_;
    std::map<std::uint64_t, std::pair<Cancellable, std::function<void(const OwnWindow&)>>>
        subscribers_;
    std::uint64_t sequence_ = 0;
};

} // namespace trevlin::ui
