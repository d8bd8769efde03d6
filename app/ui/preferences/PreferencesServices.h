// PreferencesServices: everything the preferences window works with, handed over by the program
// that creates it (the application delegate's state and preferences, its actions, the login
// item). All referenced objects outlive the window.
#pragma once

#include "platform/Identifiers.h"
#include "platform/KeyboardLayout.h"
#include "shell/AppState.h"
#include "trevlin/DefaultsDomain.h"
#include "ui/preferences/LoginItem.h"
#include "ui/preferences/ShortcutRecorder.h"

#include <functional>
#include <memory>
#include <string>

namespace trevlin::ui {

struct PreferencesServices {
    /// The tap status, the selected tab and the header's launch hop.
    AppState& state;
    /// The application's preferences domain; every control reads and writes it directly.
    std::shared_ptr<DefaultsDomain> defaults;
    ShortcutRecorder& recorder;
    LoginItem& loginItem;
    /// Names the keys of recorded shortcuts.
    KeyboardLayout& keyboardLayout;
    /// The short version string for the header ("Version " and it); empty shows no version line.
    std::string version;
    /// "Report an Issue…": opens the issue-report window.
    std::function<void()> showReportIssue = [] {};
    /// "Quit Trevlin": ends the application.
    std::function<void()> quit = [] {};
    /// "Open Accessibility Settings" in the keyboard warning.
    std::function<void()> openAccessibilitySettings = [] {};
    /// The clock the launch hop was started with (the main queue's `now`).
    std::function<Seconds()> now{};
};

} // namespace trevlin::ui
