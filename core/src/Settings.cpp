// Building the settings snapshot from the typed keys.
#include "trevlin/Settings.h"

#include "trevlin/SettingKeys.h"

namespace trevlin {

// The domain is read once with readAll, so every key below is taken from that one dictionary.
Settings Settings::load(const DefaultsDomain& domain) {
    return load(domain.readAll());
}

// Each field comes from its typed key's read, which looks the key up in `contents` and decodes it
// through the matching codec; what a missing or undecodable entry yields is up to that read.
Settings Settings::load(const PropertyValue::Dictionary& contents) {
    namespace keys = SettingKeys;
    Settings settings;
    settings.switchers = keys::switchers.read(contents);
    settings.showPanelAfterDelay = keys::showPanelAfterDelay.read(contents);
    settings.typeToSearch = keys::typeToSearch.read(contents);
    settings.searchShortcut = keys::searchShortcut.read(contents);
    settings.fastSearchKeys = keys::fastSearchKeys.read(contents);
    settings.fastSearchChoices = keys::fastSearchWindowChoices.read(contents);
    settings.fastSearchLabels = keys::fastSearchLabels.read(contents);
    settings.searchAllowMismatch = keys::searchAllowMismatch.read(contents);
    settings.searchShowWindowless = keys::searchShowWindowless.read(contents);
    // The three number-modifier flags become a list in a fixed order, option, control, command,
    // holding only those that are on; clearing first drops whatever the default-constructed
    // Settings held. E.g. control and command on gives [control, command].
    settings.numberModifiers.clear();
    if (keys::numberWithOption.read(contents))
        settings.numberModifiers.push_back(Modifiers::option);
    if (keys::numberWithControl.read(contents))
        settings.numberModifiers.push_back(Modifiers::control);
    if (keys::numberWithCommand.read(contents))
        settings.numberModifiers.push_back(Modifiers::command);
    settings.theme = keys::theme.read(contents);
    settings.textSize = keys::textSize.read(contents);
    settings.panelWidth = keys::panelWidth.read(contents);
    settings.panelScreen = keys::panelScreen.read(contents);
    settings.hoverSelects = keys::hoverSelects.read(contents);
    settings.scrollSelects = keys::scrollSelects.read(contents);
    settings.showMenuBarIcon = keys::showMenuBarIcon.read(contents);
    return settings;
}

} // namespace trevlin
