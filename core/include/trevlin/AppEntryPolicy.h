// AppEntryPolicy: whether a launch or re-open shows Preferences and asks for the Accessibility
// permission. A launch at login stays silent so that logging in never greets the user with a
// window, unless "--preferences" asks for one.
#pragma once

#include "trevlin/AppEntry.h"
#include "trevlin/EntryResponse.h"

namespace trevlin::AppEntryPolicy {

constexpr EntryResponse response(const AppEntry& entry, bool trusted, bool preferencesFlag) {
    const bool show =
        entry.kind == AppEntry::Kind::reopen ||
        (entry.kind == AppEntry::Kind::launch && entry.source == LaunchSource::user) ||
        preferencesFlag;
    return {show, show && !trusted};
}

} // namespace trevlin::AppEntryPolicy
