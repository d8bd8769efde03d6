// The program's own windows. None is built yet: every hook is empty, so showing Preferences,
// the report form or the About box does nothing visible, and the shell still runs.
#include "ui/ShellWindows.h"

namespace trevlin::ui {

ShellWindows makeShellWindows(const ShellWindowContext&) {
    return ShellWindows{};
}

} // namespace trevlin::ui
