// The key-downs the router may take while no switcher is open: what a platform that takes keys
// with grabs (X11) must grab, and nothing more, so that every other key reaches the window the
// user is in without passing through Trevlin at all.
#pragma once

#include "platform/EventTap.h"
#include "platform/KeyboardLayout.h"
#include "trevlin/Modifiers.h"
#include "trevlin/Settings.h"

#include <string>
#include <vector>

namespace trevlin::IdleChords {

/// The event-flag masks of a modifier set (command, option, control, shift).
std::uint64_t flagsOf(Modifiers modifiers);

/// In ascending order without repeats: the search shortcut; each enabled switcher's `next`
/// shortcut as it is and with Shift added (the backwards opening); every main-row digit with
/// each of the number modifiers. A switcher's `previous` is not among them: it acts only inside
/// an open switcher, where every key is seen anyway.
std::vector<TapChord> of(const Settings& settings);

/// Whether `chord` opens one of the enabled switchers (its `next`, or `next` with Shift).
bool opensSwitcher(const Settings& settings, const TapChord& chord);

/// The chord in the words of a Linux desktop ("Alt+Shift+Tab", "Ctrl+Space"): Command is Alt,
/// Option is Super.
std::string text(KeyboardLayout& layout, const TapChord& chord);

} // namespace trevlin::IdleChords
