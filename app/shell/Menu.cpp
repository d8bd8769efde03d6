// The main menu's contents.
#include "shell/Menu.h"

namespace trevlin {

namespace {

// Builds an editing item aimed at the first responder, so its action reaches whichever text field
// has focus and not the delegate; the key is pressed with Command, and shift adds Shift, as in
// Redo's Command-Shift-Z.
MenuItem editItem(std::string title, MenuAction action, std::string key, bool shift = false) {
    MenuItem item;
    item.title = std::move(title);
    item.action = action;
    item.target = MenuTarget::firstResponder;
    item.keyEquivalent = KeyEquivalent{std::move(key), shift};
    return item;
}

} // namespace

Menu mainMenu() {
    MenuItem application;
    // The application item has no title, and its single submenu has no items.
    application.submenu.push_back(Menu{"Trevlin", {}});

    MenuItem edit;
    edit.title = "Edit";
    edit.submenu.push_back(Menu{"Edit",
                                {
                                    editItem("Undo", MenuAction::undo, "z"),
                                    editItem("Redo", MenuAction::redo, "z", true),
                                    MenuItem::separator(),
                                    editItem("Cut", MenuAction::cut, "x"),
                                    editItem("Copy", MenuAction::copy, "c"),
                                    editItem("Paste", MenuAction::paste, "v"),
                                    editItem("Select All", MenuAction::selectAll, "a"),
                                }});
    // The top-level menu has an empty title and holds exactly two items: the application item,
    // then Edit.
    return Menu{"", {application, edit}};
}

} // namespace trevlin
