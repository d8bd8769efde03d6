// PreferencesTab: the tabs of the preferences window, in their order.
#pragma once

namespace trevlin {

enum class PreferencesTab { general, recent, search, number };

} // namespace trevlin
