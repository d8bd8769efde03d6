// Update decisions, prompts, schedule and alert texts.
#include "trevlin/UpdateCheck.h"

#include <cmath>
#include <utility>

namespace trevlin {

// These named constructors keep the kind and the feed consistent: available and needsNewerOS carry
// the feed, and upToDate carries none.
UpdateDecision UpdateDecision::available(UpdateFeed feed) {
    return UpdateDecision{Kind::available, std::move(feed)};
}

UpdateDecision UpdateDecision::needsNewerOS(UpdateFeed feed) {
    return UpdateDecision{Kind::needsNewerOS, std::move(feed)};
}

UpdateDecision UpdateDecision::upToDate() {
    return UpdateDecision{Kind::upToDate, std::nullopt};
}

// Only an available prompt can offer to skip. Every other prompt kind sets offerSkip to false.
UpdatePrompt UpdatePrompt::available(UpdateFeed feed, bool offerSkip) {
    return UpdatePrompt{Kind::available, std::move(feed), offerSkip};
}

UpdatePrompt UpdatePrompt::needsNewerOS(UpdateFeed feed) {
    return UpdatePrompt{Kind::needsNewerOS, std::move(feed), false};
}

UpdatePrompt UpdatePrompt::upToDate() {
    return UpdatePrompt{Kind::upToDate, std::nullopt, false};
}

UpdatePrompt UpdatePrompt::couldNotCheck() {
    return UpdatePrompt{Kind::couldNotCheck, std::nullopt, false};
}

// The version is empty when there is no feed. couldNotCheck, and any kind not listed, falls out of
// the switch to the shared final message. For example, available with feed version "2.1" and
// current "2.0" gives "Trevlin 2.1 is available (you have 2.0)."
std::string UpdatePrompt::message(std::string_view currentVersion) const {
    const std::string version = feed ? feed->version : std::string();
    switch (kind) {
    case Kind::available:
        return "Trevlin " + version + " is available (you have " + std::string(currentVersion) +
               ").";
    case Kind::needsNewerOS: {
        // When the feed gives no minimum OS, this part of the text is empty.
        const std::string minOS = feed && feed->minOS ? feed->minOS->description() : std::string();
        return "Trevlin " + version + " is available, but it needs macOS " + minOS + " or later.";
    }
    case Kind::upToDate:
        return "Trevlin is up to date (" + std::string(currentVersion) + ").";
    case Kind::couldNotCheck:
        break;
    }
    return "Couldn't check for updates. Try again later.";
}

namespace UpdateCheck {

// The build test comes first, so a current or newer build is up to date even on too old an OS;
// equal builds count as up to date. For example, build 40 against feed build 42 with a minimum OS
// above ours gives needsNewerOS.
UpdateDecision decide(const UpdateFeed& feed, std::int64_t currentBuild, const OSVersion& os) {
    if (currentBuild >= feed.build) return UpdateDecision::upToDate();
    if (feed.minOS && os < *feed.minOS) return UpdateDecision::needsNewerOS(feed);
    return UpdateDecision::available(feed);
}

std::optional<UpdatePrompt> prompt(const std::optional<UpdateFeed>& feed, std::int64_t currentBuild,
                                   const OSVersion& os, bool manual,
                                   std::optional<std::int64_t> skippedBuild) {
    // A missing feed only produces a prompt on a manual check; an automatic check stays silent.
    if (!feed) {
        if (manual) return UpdatePrompt::couldNotCheck();
        return std::nullopt;
    }
    UpdateDecision decision = decide(*feed, currentBuild, os);
    switch (decision.kind) {
    case UpdateDecision::Kind::upToDate:
        if (manual) return UpdatePrompt::upToDate();
        return std::nullopt;
    case UpdateDecision::Kind::needsNewerOS:
        if (manual) return UpdatePrompt::needsNewerOS(std::move(*decision.feed));
        return std::nullopt;
    case UpdateDecision::Kind::available:
        break;
    }
    // A manual check ignores any skipped build and never offers to skip.
    if (manual) return UpdatePrompt::available(std::move(*decision.feed), false);
    // An empty skippedBuild never equals a build, so nothing is suppressed. Only the exact skipped
    // build is silenced; a newer build prompts again, with the skip offered.
    if (skippedBuild == feed->build) return std::nullopt;
    return UpdatePrompt::available(std::move(*decision.feed), true);
}

bool isDue(std::optional<double> lastCheck, double now) {
    // A stored time that is not a number cannot be compared; treat it as never checked rather
    // than never checking again.
    if (!lastCheck || !std::isfinite(*lastCheck)) return true;
    // If the clock has gone back past the last check, the check is due now rather than waiting for
    // the clock to catch up.
    if (now < *lastCheck) return true;
    return now - *lastCheck >= interval;
}

} // namespace UpdateCheck

} // namespace trevlin
