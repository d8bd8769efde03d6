// The snapshot of preference keys the switcher controller and the panel work from, rebuilt from
// the defaults domain whenever it reports a change.
#pragma once

#include "trevlin/DefaultsDomain.h"
#include "trevlin/FastSearchChoice.h"
#include "trevlin/Modifiers.h"
#include "trevlin/SettingValues.h"
#include "trevlin/Shortcut.h"
#include "trevlin/SwitcherConfig.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {

struct Settings {
    // A default-constructed Settings holds every key's default except `switchers`, which stays
    // empty; load() fills in the standard switchers when none are stored.
    std::vector<SwitcherConfig> switchers;
    bool showPanelAfterDelay = true;
    bool typeToSearch = true;
    std::optional<Shortcut> searchShortcut = Shortcut{49, Modifiers::control};
    FastSearchKeys fastSearchKeys{FastSearchKey::function};
    // Typed text in lower case → the choice last made for it ("fastSearchWindowChoices").
    std::map<std::string, FastSearchChoice> fastSearchChoices;
    // appID → the typed text that leads to it.
    std::map<std::string, std::string> fastSearchLabels;
    bool searchAllowMismatch = true;
    bool searchShowWindowless = false;
    // One single-member set per enabled number key, in the order option, control, command; empty
    // when number shortcuts are off.
    std::vector<Modifiers> numberModifiers;
    Theme theme = Theme::dark;
    TextSize textSize = TextSize::medium;
    double panelWidth = 620.0;
    PanelScreen panelScreen = PanelScreen::active;
    bool hoverSelects = true;
    bool scrollSelects = true;
    bool showMenuBarIcon = true;

    // Reads every key, with defaults applied; never fails. The domain is read once, so the
    // snapshot is consistent even while another process writes.
    static Settings load(const DefaultsDomain& domain);
    // The same from a snapshot of the whole domain.
    static Settings load(const PropertyValue::Dictionary& contents);

    friend bool operator==(const Settings&, const Settings&) = default;
};

} // namespace trevlin
