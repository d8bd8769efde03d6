// The services the application shell needs beyond the platform ports: the toolkit's application
// object and windows, the update checker, and signal delivery. The toolkit side is not built yet,
// so every operation of `ApplicationUi` and `UpdateChecking` has a default that does nothing
// visible; the simulated desktop's program overrides the ones it can show.
#pragma once

#include "platform/Identifiers.h"
#include "platform/Workspace.h"
#include "shell/Menu.h"
#include "trevlin/LaunchSource.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace trevlin {

class StatusItem;

/// The event that launched the application, as the system hands it over.
struct LaunchEvent {
    std::uint32_t eventID = 0;
    /// The enumeration code of the event's property-data parameter, when it has one.
    std::optional<std::uint32_t> propertyData;

    static constexpr std::uint32_t openApplication = 0x6F617070;     // 'oapp'
    static constexpr std::uint32_t launchedAsLoginItem = 0x6C676974; // 'lgit'

    friend bool operator==(const LaunchEvent&, const LaunchEvent&) = default;
};

/// `unknown` without an event; `loginItem` for an open-application event whose property data
/// says so; `user` for anything else.
constexpr LaunchSource launchSourceOf(const std::optional<LaunchEvent>& event) {
    if (!event) return launchSource(false, false);
    return launchSource(true, event->eventID == LaunchEvent::openApplication &&
                                  event->propertyData == LaunchEvent::launchedAsLoginItem);
}

/// How one of Trevlin's own windows is made. It is created once and hidden, not destroyed, when
/// closed.
struct WindowRequest {
    std::string title;
    bool titled = true;
    bool closable = true;
    bool resizable = false;
    bool miniaturizable = false;
    bool releasedWhenClosed = false;
    bool centered = true;

    friend bool operator==(const WindowRequest&, const WindowRequest&) = default;
};

/// The toolkit's application object and the windows the shell creates.
class ApplicationUi {
public:
    virtual ~ApplicationUi() = default;

    /// The launch event while it is still current; nothing when there is none.
    virtual std::optional<LaunchEvent> currentLaunchEvent() { return std::nullopt; }
    virtual void setActivationPolicy(ActivationPolicy) {}
    virtual void installMainMenu(const Menu&) {}
    /// Shows the item in the status bar; it stays valid until `removeStatusItem`.
    virtual void installStatusItem(StatusItem&) {}
    virtual void removeStatusItem() {}
    /// The standard About panel with the brand application icon.
    virtual void showAboutPanel() {}
    /// Creates one of Trevlin's windows; its number, or nothing when it has none.
    virtual std::optional<WindowNumber> createWindow(const WindowRequest&) { return std::nullopt; }
    /// Ends the application: the delegate's `applicationWillTerminate`, then the process ends.
    virtual void terminate() {}
};

/// The daily update check.
class UpdateChecking {
public:
    virtual ~UpdateChecking() = default;
    /// Called once at launch.
    virtual void start() {}
    /// "Check for Updates…" (manual) or the background check.
    virtual void check(bool /*manual*/) {}
    /// Stops and forgets the timer (on termination).
    virtual void stop() {}
};

/// Delivery of process signals on the main thread.
class SignalSources {
public:
    virtual ~SignalSources() = default;
    /// From now on `signal` no longer ends the process; `handler` runs on the main thread for
    /// each arrival. False when the signal cannot be watched.
    virtual bool watch(int signal, std::function<void()> handler) = 0;
};

} // namespace trevlin
