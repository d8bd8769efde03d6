// Where Trevlin's own windows plug into the program: the preferences window, the issue-report
// window, the About box and alerts. Each hook may be empty; an empty hook does nothing visible,
// and the shell goes on without that window.
//
// `makeShellWindows` (ShellWindowsFactory.cpp) is the one place that builds them; the windows'
// own code fills it in.
#pragma once

#include "shell/ShellPorts.h"

#include <functional>
#include <memory>
#include <string>

#include "platform/Identifiers.h"

class QWidget;

namespace trevlin {
class AppDelegate;
class KeyboardLayout;
class ReportIssueModel;
} // namespace trevlin

namespace trevlin::ui {

struct ShellWindows {
    /// Makes the preferences window, once; the shell keeps it, shows and hides it.
    std::function<QWidget*(const WindowRequest&)> preferences;
    /// Makes the issue-report window, once.
    std::function<QWidget*(const WindowRequest&)> report;
    /// Shows the About box (the application icon, name and version).
    std::function<void()> about;
    /// Shows an alert with a title and an informative text (the manual update check's answer).
    std::function<void(const std::string& title, const std::string& text)> alert;
};

/// What the windows are built from.
struct ShellWindowContext {
    /// The running delegate: its state, controller, preferences and actions. Valid from
    /// start-up to the end of the program.
    AppDelegate* delegate = nullptr;
    /// The main queue's clock.
    std::function<Seconds()> now{};
    /// Ends the program the way the status menu's Quit does.
    std::function<void()> quit{};
    /// Makes the model behind the issue report form; without it the form cannot send.
    std::function<std::shared_ptr<ReportIssueModel>()> makeReportIssueModel{};
    /// Names the keys of recorded shortcuts with the user's layout.
    KeyboardLayout* keyboardLayout = nullptr;
};

/// The program's windows.
ShellWindows makeShellWindows(const ShellWindowContext& context);

} // namespace trevlin::ui
