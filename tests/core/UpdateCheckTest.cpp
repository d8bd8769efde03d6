// Update decisions, the prompt table, the daily schedule and the alert texts.
#include "trevlin/UpdateCheck.h"

#include <gtest/gtest.h>
#include <limits>

namespace trevlin {
namespace {

// Builds a feed with a fixed version, URL and 64-character digest, so only the build and the
// minimum OS vary between cases.
UpdateFeed feed(std::int64_t build, std::optional<OSVersion> minOS = std::nullopt) {
    UpdateFeed result;
    result.version = "1.4.0";
    result.build = build;
    result.url = "https://updates.trevlin.app/Trevlin.zip";
    result.sha256 = std::string(64, 'a');
    result.minOS = minOS;
    return result;
}

// The running OS for every case. The comparisons include the patch part, so 14.2.1 is newer than
// 14.2.0.
const OSVersion sonoma{14, 2, 0};

TEST(UpdateCheck, Decide) {
    using Kind = UpdateDecision::Kind;
    struct Case {
        const char* why;
        UpdateFeed feed;
        std::int64_t current;
        Kind kind;
    };
    // An update is available only for a strictly greater build, and an equal or older build counts
    // as up to date. A minimum OS equal to the running one passes. A running build of 0 still
    // counts as older than build 1.
    const Case cases[] = {
        {"newer build", feed(42), 41, Kind::available},
        {"equal build", feed(42), 42, Kind::upToDate},
        {"older feed", feed(42), 50, Kind::upToDate},
        {"needs newer OS", feed(42, OSVersion{14, 3, 0}), 41, Kind::needsNewerOS},
        {"needs newer patch", feed(42, OSVersion{14, 2, 1}), 41, Kind::needsNewerOS},
        {"exactly the minimum OS", feed(42, sonoma), 41, Kind::available},
        {"older minimum OS", feed(42, OSVersion{13, 0, 0}), 41, Kind::available},
        {"unknown running build", feed(1), 0, Kind::available},
    };
    for (const Case& c : cases) {
        const UpdateDecision decision = UpdateCheck::decide(c.feed, c.current, sonoma);
        EXPECT_EQ(decision.kind, c.kind) << c.why;
        // An up-to-date decision is not checked for its feed. The other decisions must carry the
        // feed they were decided on.
        if (c.kind != Kind::upToDate) {
            EXPECT_EQ(decision.feed, c.feed) << c.why;
        }
    }
}

TEST(UpdateCheck, PromptForBackgroundAndManualChecks) {
    struct Case {
        const char* why;
        std::optional<UpdateFeed> feed;
        std::optional<std::int64_t> skipped;
        std::optional<UpdatePrompt> background;
        std::optional<UpdatePrompt> manual;
    };
    // Background checks stay silent when the check failed, when the app is up to date, when a
    // newer OS is needed and for the skipped build. Manual checks return a prompt in every case
    // here. The flag passed to available is true only for background prompts.
    const Case cases[] = {
        {"check failed", std::nullopt, std::nullopt, std::nullopt, UpdatePrompt::couldNotCheck()},
        {"up to date", feed(41), std::nullopt, std::nullopt, UpdatePrompt::upToDate()},
        {"needs newer OS", feed(42, OSVersion{15, 0, 0}), std::nullopt, std::nullopt,
         UpdatePrompt::needsNewerOS(feed(42, OSVersion{15, 0, 0}))},
        {"available", feed(42), std::nullopt, UpdatePrompt::available(feed(42), true),
         UpdatePrompt::available(feed(42), false)},
        {"skipped build", feed(42), 42, std::nullopt, UpdatePrompt::available(feed(42), false)},
        {"build after the skipped one", feed(43), 42, UpdatePrompt::available(feed(43), true),
         UpdatePrompt::available(feed(43), false)},
    };
    for (const Case& c : cases) {
        // Both calls use running build 41, and the fourth argument selects a manual check.
        EXPECT_EQ(UpdateCheck::prompt(c.feed, 41, sonoma, false, c.skipped), c.background) << c.why;
        EXPECT_EQ(UpdateCheck::prompt(c.feed, 41, sonoma, true, c.skipped), c.manual) << c.why;
    }
}

TEST(UpdateCheck, IsDueOncePerDayOrWhenTheClockWentBack) {
    // Times are in seconds, and 86400 is one day.
    const double last = 1'700'000'000;
    struct Case {
        std::optional<double> lastCheck;
        double now;
        bool due;
    };
    // A check is due after a full day or more, or whenever now is earlier than the last check. A
    // NaN last check is expected to be due too, even though NaN makes any comparison false.
    const Case cases[] = {
        {std::nullopt, last, true},
        {last, last, false},
        {last, last + 86399, false},
        {last, last + 86400, true},
        {last, last - 1, true}, // clock set back
        {std::numeric_limits<double>::quiet_NaN(), last, true},
    };
    for (const Case& c : cases) {
        // The offset from last is printed so that a failing row can be told apart.
        EXPECT_EQ(UpdateCheck::isDue(c.lastCheck, c.now), c.due) << c.now - last;
    }
}

TEST(UpdatePrompt, Messages) {
    EXPECT_EQ(UpdatePrompt::available(feed(42), true).message("1.3.2"),
              "Trevlin 1.4.0 is available (you have 1.3.2).");
    // A zero patch is left out of the OS text and a non-zero one is kept. With no minimum OS, the
    // version text is empty.
    EXPECT_EQ(UpdatePrompt::needsNewerOS(feed(42, OSVersion{15, 0, 0})).message("1.3.2"),
              "Trevlin 1.4.0 is available, but it needs macOS 15.0 or later.");
    EXPECT_EQ(UpdatePrompt::needsNewerOS(feed(42, OSVersion{14, 2, 1})).message("1.3.2"),
              "Trevlin 1.4.0 is available, but it needs macOS 14.2.1 or later.");
    EXPECT_EQ(UpdatePrompt::needsNewerOS(feed(42)).message("1.3.2"),
              "Trevlin 1.4.0 is available, but it needs macOS  or later.");
    EXPECT_EQ(UpdatePrompt::upToDate().message("1.3.2"), "Trevlin is up to date (1.3.2).");
    EXPECT_EQ(UpdatePrompt::couldNotCheck().message("1.3.2"),
              "Couldn't check for updates. Try again later.");
}

} // namespace
} // namespace trevlin
