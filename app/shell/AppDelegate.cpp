// The delegate's start-up order, tap health wiring, entry handling, menu actions and shutdown.
#include "shell/AppDelegate.h"

#include "switcher/SystemHotKeys.h"
#include "trevlin/AppEntryPolicy.h"
#include "trevlin/HotKeyRecovery.h"
#include "trevlin/LegacyMigration.h"
#include "trevlin/MemoryDefaults.h"
#include "trevlin/MenuBarAlert.h"
#include "trevlin/SettingKeys.h"
#include "trevlin/StatusItemVisibility.h"
#include "trevlin/TapStatusTexts.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <utility>

namespace trevlin {

namespace {

// The running delegate. Set during start-up; a weak reference, so it never keeps a delegate
// alive that its owner dropped.
std::weak_ptr<AppDelegate>& sharedDelegate() {
    static std::weak_ptr<AppDelegate> delegate;
    return delegate;
}

} // namespace

const std::vector<int>& AppDelegate::terminatingSignals() {
    static const std::vector<int> signals{SIGTERM, SIGINT, SIGHUP};
    return signals;
}

std::shared_ptr<AppDelegate> AppDelegate::create(AppEnvironment environment) {
    return std::make_shared<AppDelegate>(Token{}, std::move(environment));
}

AppDelegate::AppDelegate(Token, AppEnvironment environment) : env_(std::move(environment)) {
    if (!env_.exitProcess) env_.exitProcess = [](int status) { std::exit(status); };
    if (env_.bundleIdentifier) defaults_ = env_.defaultsStore.domain(*env_.bundleIdentifier);
    // A program without a usable identity still runs, on the defaults, for this run only.
    if (!defaults_) defaults_ = std::make_shared<MemoryDefaults>();
    tracker_ = WindowTracker::create(env_.platform, defaults_, env_.logFolder);
}

AppDelegate::~AppDelegate() {
    if (healthTimer_) healthTimer_->cancel();
}

std::shared_ptr<AppDelegate> AppDelegate::shared() {
    return sharedDelegate().lock();
}

SwitcherController& AppDelegate::controller() {
    if (!controller_) {
        controller_ = SwitcherController::create(env_.platform, env_.panelWindow, tracker_,
                                                 defaults_, env_.journal);
    }
    return *controller_;
}

void AppDelegate::setSymbolicHotKey(std::int32_t hotKey, bool enabled) {
    SystemHotKeys::setSymbolicHotKey(env_.platform.windowServer, hotKey, enabled);
}

// --- Lifecycle ----------------------------------------------------------------------------------

void AppDelegate::applicationWillFinishLaunching() {
    installMainMenu();
}

void AppDelegate::applicationDidFinishLaunching() {
    // 1. Read while the launch event is still the current one.
    const LaunchSource source = launchSource();

    // 2, 3. Preferences of the former product, then the retired key.
    if (env_.bundleIdentifier)
        LegacyMigration::migrateDefaults(std::string_view(*env_.bundleIdentifier),
                                         env_.defaultsStore);
    if (defaults_->read(SettingKeys::reopenOpensNothing))
        defaults_->remove(std::string(SettingKeys::reopenOpensNothing));

    // 4. Keys an earlier instance left disabled, before anything could disable them again.
    if (env_.journal) {
        HotKeyRecovery::recoverAtLaunch(
            *env_.journal, env_.platform.processes.ownPid(),
            [this](std::int32_t hotKey, bool enabled) { setSymbolicHotKey(hotKey, enabled); });
    }

    // 5.
    sharedDelegate() = weak_from_this();

    // 6. The controller and its outward callbacks.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    SwitcherController& c = controller();
    c.openPreferences = [weak] {
        if (auto self = weak.lock()) self->showPreferences();
    };
    c.tap().onDisabled = [weak](TapEventType type) {
        if (auto self = weak.lock()) self->tapWasDisabled(type);
    };
    MainQueue& queue = env_.platform.mainQueue;
    c.onSwitch = [weak, &queue] {
        // Played after the switch has finished, outside the tap callback.
        queue.async([weak] {
            auto self = weak.lock();
            if (self && self->statusItem_) self->statusItem_->hopAfterSwitch();
        });
    };

    // 7, 8. The menu-bar item, now and after every preference change.
    applyStatusItemVisibility();
    defaultsObserver_ = defaults_->observe([weak, &queue](const std::string&) {
        // The store reports on the writing thread; the item is only touched on the main one.
        queue.async([weak] {
            if (auto self = weak.lock()) self->applyStatusItemVisibility();
        });
    });

    // 9.
    restoreSystemShortcutsOnSignals();

    // 10, 11. The first health check creates the tap; the timer keeps it alive.
    checkTapHealth();
    healthTimer_ = queue.repeating(healthCheckInterval, [weak] {
        if (auto self = weak.lock()) self->checkTapHealth();
    });

    // 12, 13.
    respond(AppEntry::launch(source));
    env_.updates.start();
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
    respond(AppEntry::reopen());
    return false;
}

void AppDelegate::applicationWillTerminate() {
    if (healthTimer_) {
        healthTimer_->cancel();
        healthTimer_.reset();
    }
    env_.updates.stop();
    if (controller_) controller_->restoreSystemHotKeys();
}

// --- Entry --------------------------------------------------------------------------------------

LaunchSource AppDelegate::launchSource() {
    return launchSourceOf(env_.ui.currentLaunchEvent());
}

bool AppDelegate::preferencesFlag() const {
    return std::find(env_.arguments.begin(), env_.arguments.end(), "--preferences") !=
           env_.arguments.end();
}

void AppDelegate::respond(const AppEntry& entry) {
    Accessibility& accessibility = env_.platform.accessibility;
    const EntryResponse response =
        AppEntryPolicy::response(entry, accessibility.isProcessTrusted(), preferencesFlag());
    if (response.showPreferences) showPreferences();
    if (response.promptForPermission) accessibility.isProcessTrustedPrompting();
}

// --- Menus and windows --------------------------------------------------------------------------

void AppDelegate::installMainMenu() {
    env_.ui.installMainMenu(mainMenu());
}

void AppDelegate::perform(MenuAction action) {
    switch (action) {
    case MenuAction::showAbout:
        showAbout();
        break;
    case MenuAction::checkForUpdates:
        checkForUpdates();
        break;
    case MenuAction::showReportIssue:
        showReportIssue();
        break;
    case MenuAction::showPreferences:
        showPreferences();
        break;
    case MenuAction::togglePause:
        togglePause();
        break;
    case MenuAction::terminate:
        env_.ui.terminate();
        break;
    default:
        break; // editing actions go to the first responder, not here
    }
}

void AppDelegate::bringToFront(const std::optional<WindowNumber>& window) {
    env_.platform.workspace.activate(env_.platform.processes.ownPid(), true);
    if (window) env_.platform.ownWindows.makeKeyAndOrderFront(*window);
}

void AppDelegate::showAbout() {
    env_.platform.workspace.activate(env_.platform.processes.ownPid(), true);
    env_.ui.showAboutPanel();
}

void AppDelegate::checkForUpdates() {
    env_.updates.check(true);
}

void AppDelegate::showReportIssue() {
    if (!reportCreated_) {
        reportCreated_ = true;
        reportWindow_ = env_.ui.createWindow(WindowRequest{"Report an Issue"});
    }
    bringToFront(reportWindow_);
}

void AppDelegate::showPreferences() {
    if (!preferencesCreated_) {
        preferencesCreated_ = true;
        preferencesWindow_ = env_.ui.createWindow(WindowRequest{"Trevlin Preferences"});
    }
    bringToFront(preferencesWindow_);
    // The header's hop plays once per run, on the first showing.
    if (state_.launchHop().kind == LaunchHop::Kind::pending) {
        state_.setLaunchHop(LaunchHop::playing(env_.platform.mainQueue.now(),
                                               env_.platform.workspace.reduceMotion()));
    }
}

void AppDelegate::togglePause() {
    SwitcherController& c = controller();
    // Pausing closes an open switcher and hands Command-Tab back; resuming takes it again when
    // the tap works.
    c.setPaused(!c.isPaused());
    if (statusItem_) statusItem_->setPaused(c.isPaused());
}

// --- Status item --------------------------------------------------------------------------------

void AppDelegate::installStatusItem() {
    if (statusItem_) return;
    statusItem_ = std::make_unique<StatusItem>();
    // A fresh item shows the current pause state and warning.
    if (controller_) statusItem_->setPaused(controller_->isPaused());
    env_.ui.installStatusItem(*statusItem_);
    updateStatusItem();
}

void AppDelegate::removeStatusItem() {
    if (!statusItem_) return;
    env_.ui.removeStatusItem();
    statusItem_.reset();
}

void AppDelegate::applyStatusItemVisibility() {
    const bool wanted = SettingKeys::showMenuBarIcon.read(*defaults_);
    const auto change = statusItemVisibilityChange(statusItem_ != nullptr, wanted);
    if (!change) return;
    if (*change == StatusItemVisibility::install)
        installStatusItem();
    else
        removeStatusItem();
}

void AppDelegate::updateStatusItem() {
    if (!statusItem_) return;
    const TapStatus& status = state_.status();
    const TapStatusTexts texts = tapStatusTexts(status);
    std::optional<std::string> description;
    if (texts.shortMessage) description = std::string(*texts.shortMessage);
    statusItem_->setAlert(menuBarAlert(status), std::move(description));
    statusItem_->setWarning(warningMenuItemTitle(status));
}

// --- Tap health ---------------------------------------------------------------------------------

TapSnapshot AppDelegate::tapSnapshot() {
    KeyboardTap& tap = controller().tap();
    return TapSnapshot{env_.platform.accessibility.isProcessTrusted(), tap.exists(),
                       tap.isEnabled()};
}

void AppDelegate::checkTapHealth() {
    TapSnapshot snapshot = tapSnapshot();
    // The tracker starts on the first check that finds the permission, and only once.
    if (snapshot.trusted && !trackerStarted_) {
        trackerStarted_ = true;
        tracker_->start();
    }
    MainQueue& queue = env_.platform.mainQueue;
    if (apply(tapHealth_.evaluate(queue.now(), snapshot))) {
        // See the outcome of the attempt at once rather than on the next tick; one pass only.
        apply(tapHealth_.evaluate(queue.now(), tapSnapshot()));
    }
    // The wanted system hotkeys also follow what no event announces (Secure Input coming and
    // going); an unchanged set costs nothing.
    controller().syncSystemHotKeys();
}

bool AppDelegate::apply(const TapActions& actions) {
    SwitcherController& c = controller();
    for (TapAction action : actions) {
        switch (action) {
        case TapAction::createTap:
            if (!c.startTap())
                env_.platform.log.write("Trevlin: could not create the keyboard tap");
            break;
        case TapAction::reenableTap:
            if (c.tap().exists()) c.tap().setEnabled(true);
            break;
        case TapAction::destroyTap:
            c.stopTap();
            break;
        case TapAction::releaseSystemHotKeys:
            c.restoreSystemHotKeys();
            break;
        case TapAction::claimSystemHotKeys:
            c.syncSystemHotKeys();
            break;
        case TapAction::showWarning:
        case TapAction::clearWarning:
            break; // the warning follows the published status below
        }
    }
    if (state_.status() != tapHealth_.status()) state_.setStatus(tapHealth_.status());
    updateStatusItem();
    return changesTap(actions);
}

void AppDelegate::tapWasDisabled(TapEventType type) {
    if (type == TapEventType::tapDisabledByTimeout) {
        env_.platform.log.write("Trevlin: keyboard tap disabled by timeout");
        apply(tapHealth_.tapDisabledByTimeout(env_.platform.mainQueue.now()));
    } else {
        // The user's input switched it off; that is no fault of the tap, so the monitor is not
        // told and the tap simply goes back on.
        env_.platform.log.write("Trevlin: keyboard tap disabled by user input");
        KeyboardTap& tap = controller().tap();
        if (tap.exists()) tap.setEnabled(true);
    }
    checkTapHealth();
}

// --- Signals ------------------------------------------------------------------------------------

void AppDelegate::restoreSystemShortcutsOnSignals() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto exitProcess = env_.exitProcess;
    for (int signal : terminatingSignals()) {
        const bool watched = env_.signals.watch(signal, [weak, exitProcess] {
            // Runs on the main thread, where the reconciler lives, not inside the handler.
            if (auto self = weak.lock()) {
                if (self->controller_) self->controller_->restoreSystemHotKeys();
            }
            exitProcess(0);
        });
        if (watched) signalSources_.push_back(signal);
    }
}

} // namespace trevlin
