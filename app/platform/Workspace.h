// Workspace port: the running applications, the frontmost one, their notifications and the
// requests the application layer makes of them.
#pragma once

#include "platform/Cancellable.h"
#include "platform/Identifiers.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {

/// How an app takes part in the desktop; the values are the platform's.
enum class ActivationPolicy : std::int32_t { regular = 0, accessory = 1, prohibited = 2 };

/// What the workspace knows about one running application, read at the moment of the call.
struct RunningApplication {
    Pid pid = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> bundlePath; // the app's bundle location, when it has one
    std::optional<std::string> executablePath;
    std::optional<std::string> localizedName;
    bool isHidden = false;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    std::optional<Seconds> launchDate;
    bool isTerminated = false;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

/// An app icon as 32-bit ARGB pixels, row by row from the top.
struct AppIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;

    friend bool operator==(const AppIcon&, const AppIcon&) = default;
};

struct WorkspaceEvent {
    enum class Kind { launched, terminated, activated, activeSpaceChanged };
    Kind kind = Kind::launched;
    /// The app concerned; empty for a Space change (and when the platform left it out).
    std::optional<RunningApplication> app;
};

class Workspace {
public:
    virtual ~Workspace() = default;

    /// Running applications in the platform's order (not necessarily launch order).
    virtual std::vector<RunningApplication> runningApplications() = 0;
    /// The app of a pid; it may report itself terminated. Empty when the pid is unknown.
    virtual std::optional<RunningApplication> application(Pid pid) = 0;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    virtual std::optional<AppIcon> icon(Pid pid) = 0;

    /// Notifications are delivered on the main queue until cancelled.
    virtual Cancellable subscribe(std::function<void(const WorkspaceEvent&)> handler) = 0;

    virtual bool hide(Pid pid) = 0;
    virtual bool unhide(Pid pid) = 0;
    /// The ordinary request to quit; the app may refuse or take its time.
    virtual bool terminate(Pid pid) = 0;
    /// Activates an app (Trevlin uses it for itself), optionally ignoring other apps.
    virtual bool activate(Pid pid, bool ignoringOtherApps) = 0;
    /// Opens (or, for a running app, reopens) the application at a bundle location.
    virtual bool openApplication(const std::string& bundlePath) = 0;
    virtual bool openURL(const std::string& url) = 0;

    /// The user's reduce-motion accessibility setting.
    virtual bool reduceMotion() = 0;
};

} // namespace trevlin
