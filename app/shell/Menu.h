// Menus as plain values: what the shell asks the toolkit to show in the application's main menu
// and in the menu-bar item's menu. The toolkit draws them and sends a chosen item's action back.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trevlin {

/// What choosing an item does. Items sent to the delegate are carried out by
/// `AppDelegate::perform`; the editing actions go to the first responder (the focused text
/// field of one of Trevlin's windows).
enum class MenuAction {
    none,
    showAbout,
    checkForUpdates,
    showReportIssue,
    showPreferences,
    togglePause,
    terminate,
    undo,
    redo,
    cut,
    copy,
    paste,
    selectAll,
};

enum class MenuTarget { delegate, application, firstResponder };

/// A key equivalent: the key's character and the modifiers beyond Command, which every key
/// equivalent here carries.
struct KeyEquivalent {
    std::string key;
    bool shift = false;

    friend bool operator==(const KeyEquivalent&, const KeyEquivalent&) = default;
};

struct Menu;

struct MenuItem {
    bool isSeparator = false;
    std::string title;
    MenuAction action = MenuAction::none;
    MenuTarget target = MenuTarget::delegate;
    std::optional<KeyEquivalent> keyEquivalent;
    bool isHidden = false;
    bool isChecked = false;
    /// A submenu, for the main menu's top-level items.
    std::vector<Menu> submenu;

    // Defined below Menu: building an item destroys a vector of a type still incomplete here.
    static MenuItem separator();

    friend bool operator==(const MenuItem&, const MenuItem&);
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;

    friend bool operator==(const Menu&, const Menu&) = default;
};

inline MenuItem MenuItem::separator() {
    MenuItem item;
    item.isSeparator = true;
    return item;
}

inline bool operator==(const MenuItem& a, const MenuItem& b) {
    return a.isSeparator == b.isSeparator && a.title == b.title && a.action == b.action &&
           a.target == b.target && a.keyEquivalent == b.keyEquivalent && a.isHidden == b.isHidden &&
           a.isChecked == b.isChecked && a.submenu == b.submenu;
}

/// The application's main menu: an application menu "Trevlin" with nothing in it, and "Edit"
/// with Undo, Redo, Cut, Copy, Paste and Select All. The menu bar never shows for an accessory
/// app; the menu is there so that these key equivalents reach the text fields of Trevlin's
/// windows.
Menu mainMenu();

} // namespace trevlin
