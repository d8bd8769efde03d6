// The words of the preferences window, in one place so the window and its tests agree.
#pragma once

namespace trevlin::ui::PreferencesTexts {

inline constexpr const char* windowTitle = "Trevlin Preferences";
// LaunchHeader writes its own "Trevlin" and "Version " literals instead of reading these two, so
// any change here must be made there as well.
inline constexpr const char* appName = "Trevlin";
inline constexpr const char* versionPrefix = "Version ";

// Tabs.
inline constexpr const char* generalTab = "General";
// Tab titles; "Number Switcher" is also the tab that NumberPane fills.
inline constexpr const char* recentTab = "Recent Switcher";
inline constexpr const char* searchTab = "Search";
inline constexpr const char* numberTab = "Number Switcher";

// General.
inline constexpr const char* openAccessibilitySettings = "Open Accessibility Settings";
// Checkbox and label texts are whole sentences with no trailing colon, while labels placed before
// a picker or slider end in a colon.
inline constexpr const char* launchAtLogin = "Launch Trevlin at login";
inline constexpr const char* showMenuBarIcon = "Show icon in menu bar";
inline constexpr const char* hiddenIconFooter =
    "To open Preferences with the icon hidden, open Trevlin again from Finder or Spotlight.";
inline constexpr const char* appearance = "Appearance";
inline constexpr const char* theme = "Theme:";
// "Match system" is the title of the automatic theme choice; with `picker`, a title is only what
// is shown, and the raw value stored with it is separate.
inline constexpr const char* themeAuto = "Match system";
inline constexpr const char* themeDark = "Dark";
inline constexpr const char* themeLight = "Light";
inline constexpr const char* textSize = "Text and icon size:";
inline constexpr const char* sizeSmall = "Small";
inline constexpr const char* sizeMedium = "Medium";
inline constexpr const char* sizeLarge = "Large";
inline constexpr const char* panel = "Panel";
inline constexpr const char* panelScreen = "Show Panel on:";
inline constexpr const char* screenPrimary = "Primary display";
inline constexpr const char* screenActive = "Active display";
// Only the label is held here; the width's range and step are the `GeneralPane` constants.
inline constexpr const char* width = "Width:";
inline constexpr const char* hoverSelects =
    "Moving the cursor over Panel changes the selected item";
inline constexpr const char* scrollSelects =
    "Scrolling when Panel is visible changes the selected item";
inline constexpr const char* reportIssue = "Report an Issue\u2026";
// This ends in a space so that text added after it joins on directly.
inline constexpr const char* reportFooterStart =
    "Something not working as expected? Tell us here, or email ";
inline constexpr const char* quit = "Quit Trevlin";

// Recent Switcher.
inline constexpr const char* enabled = "Enabled";
inline constexpr const char* activateWith = "Activate switcher with:";
inline constexpr const char* moveUpWith = "Move up list with:";
inline constexpr const char* showWindowsOf = "Show windows of:";
inline constexpr const char* allApps = "All apps";
inline constexpr const char* activeApp = "Active app";
inline constexpr const char* onePerApp = "One entry per app (like macOS Command-Tab)";
inline constexpr const char* showWindowsFrom = "Show windows from:";
inline constexpr const char* allSpaces = "All Spaces";
inline constexpr const char* visibleSpaces = "Visible Spaces";
inline constexpr const char* minimizedWindows = "Minimized windows:";
inline constexpr const char* hiddenWindows = "Hidden windows:";
inline constexpr const char* windowlessApps = "Apps without windows:";
// The display choices here are shared by the minimized, hidden and windowless pickers above.
inline constexpr const char* displayShow = "Show";
inline constexpr const char* displayAtBottom = "Show at bottom";
inline constexpr const char* displayHide = "Hide";
inline constexpr const char* showPanelAfterDelay = "Show Panel after a slight delay";
inline constexpr const char* typeToSearch = "Typing characters starts search when Panel is visible";
// Adjacent literals are joined by the compiler into one paragraph, so each piece except the last
// ends with a space.
inline constexpr const char* recentFooter =
    "To move down the list, press the first shortcut repeatedly; add Shift to move up. While the "
    "Panel is visible: arrow keys move the selection, W closes the window, M minimizes it, H hides "
    "its app and Q quits its app. Escape, Command-Escape or Period (before typing a search) "
    "cancels. With typing-to-search off, J/N and K/P also move down and up. With one entry per "
    "app, an app whose windows are all minimized is listed as its most recent minimized window, "
    "which choosing restores.";

// Search.
inline constexpr const char* fastSearchWith = "Fast Search with:";
inline constexpr const char* fastFunction = "Fn";
inline constexpr const char* fastLeftCommand = "Left \u2318 Command";
inline constexpr const char* fastRightCommand = "Right \u2318 Command";
inline constexpr const char* fastLeftOption = "Left \u2325 Option";
inline constexpr const char* fastRightOption = "Right \u2325 Option";
// Shown in place of the Fn choice when the X server gives no way to see that key.
inline constexpr const char* fnNotAvailable =
    "Not available on X11: the X server does not report Fn.";
// The last sentence warns that a key chosen here stops acting as a modifier for other shortcuts.
inline constexpr const char* fastSearchFooter =
    "Hold the key, type a few characters of an app name or window title, and release to switch to "
    "the selected window. Every window stays listed, matches first. Scroll, Tab or the arrow keys "
    "pick a different window; the one you release on is remembered for what you typed and offered "
    "first next time. Escape cancels. A key enabled here no longer works as a modifier for letter "
    "and number shortcuts, so a Command key here takes over \u2318C, \u2318V and the like.";
inline constexpr const char* searchWith = "Search with:";
inline constexpr const char* allowMismatch = "Allow one mismatched character";
inline constexpr const char* showWindowless =
    "Show running apps which do not have any windows open";
inline constexpr const char* searchFooter = "Type to filter by app name or window title. Return "
                                            "switches, Escape closes.";

// Number Switcher.
inline constexpr const char* numberHeader = "Enable whichever shortcuts you prefer.";
// NumberPane puts these three on its checkboxes in this order, under `numberHeader`, with
// `numberFooter` below them.
inline constexpr const char* numberOption = "\u2325 Option-Number";
inline constexpr const char* numberControl = "\u2303 Control-Number";
inline constexpr const char* numberCommand = "\u2318 Command-Number";
inline constexpr const char* numberFooter =
    "The number of each window is shown at the end of its row. Numbers follow the order apps were "
    "launched and windows were opened, so they stay put as you switch.";

// Which Linux key stands behind a key the texts above name in the switcher's terms.
inline constexpr const char* commandKeyIsAlt = "On this keyboard: the Alt key";
inline constexpr const char* optionKeyIsSuper = "On this keyboard: the Super (Windows) key";

} // namespace trevlin::ui::PreferencesTexts
