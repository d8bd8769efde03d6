// AppState's assignments, each followed by its notification.
#include "shell/AppState.h"

namespace trevlin {

void AppState::setStatus(const TapStatus& status) {
    status_ = status;
    changed.emit(Field::status);
}

void AppState::setLaunchHop(const LaunchHop& hop) {
    launchHop_ = hop;
    changed.emit(Field::launchHop);
}

void AppState::setPreferencesTab(PreferencesTab tab) {
    preferencesTab_ = tab;
    changed.emit(Field::preferencesTab);
}

} // namespace trevlin
