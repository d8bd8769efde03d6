// AppDelegate: the application's frame. It builds and wires every long-lived object in a fixed
// order at launch, keeps the keyboard tap healthy (the tap health monitor, its 2-second timer
// and the tap's disabling reports), publishes the tap status and the menu-bar item's
// presentation, answers launches and re-opens, carries out the menu actions, and gives the
// system hotkeys back on quit and on terminating signals.
//
// Main thread only. Callbacks that can outlive the delegate (timers, the preferences observer,
// signal handlers, the controller's callbacks) hold it weakly and do nothing once it is gone,
// which is why it lives in a shared pointer.
#pragma once

#include "platform/PanelWindow.h"
#include "platform/Platform.h"
#include "shell/AppState.h"
#include "shell/ShellPorts.h"
#include "shell/StatusItem.h"
#include "switcher/SwitcherController.h"
#include "tracking/WindowTracker.h"
#include "trevlin/AppEntry.h"
#include "trevlin/DefaultsDomain.h"
#include "trevlin/HotKeyJournal.h"
#include "trevlin/TapAction.h"
#include "trevlin/TapHealthMonitor.h"
#include "trevlin/TapSnapshot.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {

/// Everything the delegate is built from; the referenced services outlive it.
struct AppEnvironment {
    Platform platform;
    PanelWindow& panelWindow;
    /// The user's preferences; the running identity's domain is opened from it.
    DefaultsStore& defaultsStore;
    ApplicationUi& ui;
    UpdateChecking& updates;
    SignalSources& signals;
    /// The running bundle identifier; nothing for a bare program (no legacy migration then).
    std::optional<std::string> bundleIdentifier = "app.trevlin.mac";
    /// Where disabled system hotkeys are recorded; without one they are never disabled.
    std::optional<HotKeyJournal> journal{};
    /// Where the window diagnostics dump goes; nothing: never written.
    std::optional<std::filesystem::path> logFolder{};
    /// The program's command-line arguments, program name excluded.
    std::vector<std::string> arguments{};
    /// Ends the process with a status (a terminating signal's handler ends with 0).
    std::function<void(int)> exitProcess{};
};

class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
    struct Token {};

public:
    static constexpr Seconds healthCheckInterval = 2.0;
    /// The terminating signals after which the system hotkeys are given back.
    static const std::vector<int>& terminatingSignals();

    static std::shared_ptr<AppDelegate> create(AppEnvironment environment);
    AppDelegate(Token, AppEnvironment environment);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    /// The running delegate, set during start-up; null before and after.
    static std::shared_ptr<AppDelegate> shared();

    // --- Application lifecycle ------------------------------------------------------------------

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    /// Another launch of the running application: answered like a launch by the user, and false
    /// so that the system does nothing further.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void applicationWillTerminate();

    // --- Menu actions ---------------------------------------------------------------------------

    /// Carries out a menu item's action sent to the delegate or the application.
    void perform(MenuAction action);
    void showAbout();
    void checkForUpdates();
    void showReportIssue();
    void showPreferences();
    void togglePause();

    // --- Entry, menus and the status item --------------------------------------------------------

    LaunchSource launchSource();
    void respond(const AppEntry& entry);
    void installMainMenu();
    void installStatusItem();
    void removeStatusItem();
    /// Installs or removes the menu-bar item as the showMenuBarIcon preference wants it.
    void applyStatusItemVisibility();
    /// Gives the item the alert, tool tip and warning item of the published status.
    void updateStatusItem();

    // --- Tap health ------------------------------------------------------------------------------

    TapSnapshot tapSnapshot();
    void checkTapHealth();
    /// Carries out the monitor's actions in order, publishes the status and refreshes the
    /// status item. True when the list created, re-enabled or destroyed the tap.
    bool apply(const TapActions& actions);
    /// The keyboard tap's disabling report.
    void tapWasDisabled(TapEventType type);

    /// Gives the system hotkeys back and ends the process with status 0 on SIGTERM, SIGINT and
    /// SIGHUP.
    void restoreSystemShortcutsOnSignals();

    // --- State -----------------------------------------------------------------------------------

    AppState& state() { return state_; }
    WindowTracker& tracker() { return *tracker_; }
    /// The switcher controller, created on first use.
    SwitcherController& controller();
    bool hasController() const { return controller_ != nullptr; }
    /// Present while the menu-bar item is installed.
    StatusItem* statusItem() { return statusItem_.get(); }
    const TapHealthMonitor& tapHealth() const { return tapHealth_; }
    bool trackerStarted() const { return trackerStarted_; }
    bool hasHealthTimer() const { return healthTimer_.has_value(); }
    DefaultsDomain& defaults() { return *defaults_; }
    const std::vector<int>& signalSources() const { return signalSources_; }
    const std::optional<WindowNumber>& preferencesWindow() const { return preferencesWindow_; }
    bool hasPreferencesWindow() const { return preferencesCreated_; }
    bool hasReportWindow() const { return reportCreated_; }

private:
    void setSymbolicHotKey(std::int32_t hotKey, bool enabled);
    void bringToFront(const std::optional<WindowNumber>& window);
    bool preferencesFlag() const;

    AppEnvironment env_;
    AppState state_;
    std::shared_ptr<DefaultsDomain> defaults_;
    std::shared_ptr<WindowTracker> tracker_;
    std::shared_ptr<SwitcherController> controller_;
    std::unique_ptr<StatusItem> statusItem_;
    bool preferencesCreated_ = false;
    std::optional<WindowNumber> preferencesWindow_;
    bool reportCreated_ = false;
    std::optional<WindowNumber> reportWindow_;
    std::optional<Cancellable> healthTimer_;
    TapHealthMonitor tapHealth_;
    bool trackerStarted_ = false;
    std::vector<int> signalSources_;
    DefaultsObservation defaultsObserver_;
};

} // namespace trevlin
