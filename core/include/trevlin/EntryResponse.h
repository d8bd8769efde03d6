// EntryResponse: what the application does when it is launched or opened again.
#pragma once

namespace trevlin {

struct EntryResponse {
    bool showPreferences = false;
    bool promptForPermission = false; // ask the system to show its Accessibility prompt

    friend constexpr bool operator==(const EntryResponse&, const EntryResponse&) = default;
};

} // namespace trevlin
