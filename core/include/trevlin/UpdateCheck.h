// What an update check concludes and what it tells the user: comparing a validated feed with the
// running build and OS, choosing the alert (if any) for a background or manual check, the
// once-a-day schedule, and the alert's sentence.
#pragma once

#include "trevlin/Deployment.h"
#include "trevlin/OSVersion.h"
#include "trevlin/UpdateFeed.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trevlin {

struct UpdateDecision {
    enum class Kind { available, needsNewerOS, upToDate };

    Kind kind = Kind::upToDate;
    std::optional<UpdateFeed> feed; // present for available and needsNewerOS

    static UpdateDecision available(UpdateFeed feed);
    static UpdateDecision needsNewerOS(UpdateFeed feed);
    static UpdateDecision upToDate();

    bool operator==(const UpdateDecision&) const = default;
};

struct UpdatePrompt {
    enum class Kind { available, needsNewerOS, upToDate, couldNotCheck };

    Kind kind = Kind::couldNotCheck;
    std::optional<UpdateFeed> feed; // present for available and needsNewerOS
    bool offerSkip = false;         // available only: show "Skip This Version"

    static UpdatePrompt available(UpdateFeed feed, bool offerSkip);
    static UpdatePrompt needsNewerOS(UpdateFeed feed);
    static UpdatePrompt upToDate();
    static UpdatePrompt couldNotCheck();

    bool operator==(const UpdatePrompt&) const = default;

    // The alert's sentence; currentVersion is the running app's display version.
    std::string message(std::string_view currentVersion) const;
};

namespace UpdateCheck {

inline constexpr std::string_view feedURL = Deployment::updateFeedURL;
inline constexpr double timeout = 15;     // seconds
inline constexpr double interval = 86400; // seconds between background checks

// A newer build is available unless the feed asks for a newer OS than os; an equal build is up
// to date.
UpdateDecision decide(const UpdateFeed& feed, std::int64_t currentBuild, const OSVersion& os);

// The alert to show, if any. No feed means the check failed. Background checks only announce a
// newer build that was not skipped, and are the only ones to offer skipping; manual checks
// always answer.
std::optional<UpdatePrompt> prompt(const std::optional<UpdateFeed>& feed, std::int64_t currentBuild,
                                   const OSVersion& os, bool manual,
                                   std::optional<std::int64_t> skippedBuild);

// Whether a background check is due (times in seconds since 1970): never checked, the clock went
// back before the last check, or a day has passed.
bool isDue(std::optional<double> lastCheck, double now);

} // namespace UpdateCheck

} // namespace trevlin
