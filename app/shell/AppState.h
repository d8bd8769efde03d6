// AppState: the application state that the preferences window and the menu-bar artwork follow:
// the keyboard tap's status, the preferences tab and the header's launch hop. Every assignment
// notifies the observers, right away and on the main thread, even when the value is unchanged;
// callers that want no notification compare first.
#pragma once

#include "shell/LaunchHop.h"
#include "shell/PreferencesTab.h"
#include "support/Signal.h"
#include "trevlin/TapStatus.h"

namespace trevlin {

class AppState {
public:
    enum class Field { status, launchHop, preferencesTab };

    /// Until the first health check publishes the real status, the tap counts as being set up.
    const TapStatus& status() const { return status_; }
    const LaunchHop& launchHop() const { return launchHop_; }
    PreferencesTab preferencesTab() const { return preferencesTab_; }
    /// Recording shortcuts and the like need a working tap.
    bool isActive() const { return status_.isHealthy(); }

    void setStatus(const TapStatus& status);
    void setLaunchHop(const LaunchHop& hop);
    void setPreferencesTab(PreferencesTab tab);

    /// Called after each assignment with the field assigned.
    Signal<Field> changed;

private:
    TapStatus status_ = TapStatus::recovering(0);
    LaunchHop launchHop_ = LaunchHop::pending();
    PreferencesTab preferencesTab_ = PreferencesTab::general;
};

} // namespace trevlin
