// The simulated desktop's Accessibility side behaves as the tracker relies on: notifications
// arrive through observers on the main queue after the change, subscriptions answer the
// platform's result codes, and failed or timed-out reads count as nothing.
#include "platform/sim/SimDesktop.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trevlin::sim {
namespace {

// One delivered notification as the observer callback saw it. The two optional fields are filled
// by reads made during delivery, so a case can tell whether the change had already taken effect.
// They stay empty when the read gives nothing, as for a window that no longer exists.
struct Received {
    Element element;
    std::string notification;
    std::optional<std::string> titleThen; // the window's title read inside the callback
    std::optional<bool> minimizedThen;
};

// One observer on one app, subscribed the way the tracker does: app-level names on the app
// element, window-level names on each window element.
class ObservedApp {
public:
    // The optional from createObserver is dereferenced without a check, so this helper relies on
    // creation succeeding, which needs a trusted desktop and no forced observer failure for the
    // app.
    ObservedApp(SimDesktop& desktop, SimApp app) : desktop_(desktop), app_(app) {
        auto& ax = desktop.accessibility();
        // The reads run at delivery time, when settle runs the main queue. Each record therefore
        // shows the element's state after the change, not at the moment the change was made.
        observer_ = *ax.createObserver(app.pid(), [this](Element e, std::string_view name) {
            auto& axs = desktop_.accessibility();
            received.push_back(
                {e, std::string(name), axs.text(e, ax::title), axs.boolean(e, ax::minimized)});
        });
        // These names are subscribed on the app element rather than on any window. EXPECT rather
        // than ASSERT lets construction go on if one subscription fails.
        for (auto name : {ax::windowCreated, ax::focusedWindowChanged, ax::mainWindowChanged})
            EXPECT_EQ(ax.addNotification(observer_, app.element(), name), AxError::success);
    }
    // Call this once per window. Subscribing the same name on the same element again answers
    // notificationAlreadyRegistered, as the result-code test below shows.
    void watch(const SimWindow& window) {
        for (auto name : {ax::elementDestroyed, ax::titleChanged, ax::windowMiniaturized,
                          ax::windowDeminiaturized})
            EXPECT_EQ(desktop_.accessibility().addNotification(observer_, window.element(), name),
                      AxError::success);
    }
    // Gives the notification names in delivery order, so a whole sequence can be compared against
    // a case's expected list.
    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (const auto& r : received)
            list.push_back(r.notification);
        return list;
    }
    // Exposed so a test can remove the observer while deliveries are still queued.
    Observer observer() const { return observer_; }
    std::vector<Received> received;

private:
    SimDesktop& desktop_;
    SimApp app_;
    Observer observer_;
};

// Each case builds a fresh desktop with Docs and then GitHub, so GitHub is the front window and
// Docs is there to take over as main and focused window when GitHub is minimized or closed.
TEST(SimAccessibility, NotificationsArriveOnTheMainQueueAfterTheChange) {
    using Names = std::vector<std::string>;
    // The change acts on the app and on the GitHub window, and expected lists the names in
    // delivery order. For the close case the order is AXUIElementDestroyed, then
    // AXMainWindowChanged, then AXFocusedWindowChanged. The title read at that first delivery is
    // nullopt because the element is already gone.
    struct Case {
        const char* what;
        std::function<void(SimApp&, SimWindow&)> change;
        Names expected;
        std::function<void(const Received&)> atDelivery; // checks the first notification
    };
    const std::vector<Case> cases = {
        {"title change",
         [](SimApp&, SimWindow& w) { w.setTitle("Pull requests"); },
         {"AXTitleChanged"},
         [](const Received& r) { EXPECT_EQ(r.titleThen, "Pull requests"); }},
        {"minimize",
         [](SimApp&, SimWindow& w) { w.minimize(); },
         // The other window takes over as main and focused window.
         {"AXWindowMiniaturized", "AXMainWindowChanged", "AXFocusedWindowChanged"},
         [](const Received& r) { EXPECT_EQ(r.minimizedThen, true); }},
        {"close",
         [](SimApp&, SimWindow& w) { w.close(); },
         {"AXUIElementDestroyed", "AXMainWindowChanged", "AXFocusedWindowChanged"},
         [](const Received& r) { EXPECT_EQ(r.titleThen, std::nullopt); }},
        {"new window",
         [](SimApp& app, SimWindow&) { app.window("Issues"); },
         {"AXWindowCreated", "AXMainWindowChanged", "AXFocusedWindowChanged"},
         [](const Received& r) { EXPECT_EQ(r.titleThen, "Issues"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimDesktop desktop;
        auto safari = desktop.launch("Safari");
        auto other = safari.window("Docs");
        auto github = safari.window("GitHub");
        ObservedApp observed(desktop, safari);
        observed.watch(github);
        observed.watch(other);
        desktop.settle(); // nothing subscribed to has happened yet
        ASSERT_TRUE(observed.received.empty());

        // Nothing may arrive while the change call runs. The streamed message names the failure if
        // a delivery happens synchronously instead of waiting for settle.
        c.change(safari, github);
        EXPECT_TRUE(observed.received.empty()) << "delivered synchronously";
        desktop.settle();
        EXPECT_EQ(observed.names(), c.expected);
        // The guard keeps a case with no deliveries from reading front() of an empty vector; that
        // case then fails only on the names comparison.
        if (!observed.received.empty()) c.atDelivery(observed.received.front());
    }
}

// Both windows belong to the observed app, but only one has titleChanged subscribed. The unwatched
// rename must produce nothing, leaving exactly one record, and it must be for the watched element.
TEST(SimAccessibility, WindowNotificationsReachOnlyObserversOfThatWindow) {
    SimDesktop desktop;
    auto safari = desktop.launch("Safari");
    auto watched = safari.window("Watched");
    auto unwatched = safari.window("Unwatched");
    ObservedApp observed(desktop, safari);
    observed.watch(watched);
    unwatched.setTitle("Renamed");
    watched.setTitle("Renamed too");
    desktop.settle();
    ASSERT_EQ(observed.received.size(), 1u);
    EXPECT_EQ(observed.received[0].element, watched.element());
}

// The title change is queued before removeObserver. Removal must drop that pending delivery, and
// the app must report zero registrations afterwards, so removal also clears the observer's
// subscriptions.
TEST(SimAccessibility, RemovedObserverGetsNothingAlreadyQueued) {
    SimDesktop desktop;
    auto safari = desktop.launch("Safari");
    auto window = safari.window("GitHub");
    ObservedApp observed(desktop, safari);
    observed.watch(window);
    window.setTitle("Changed");
    desktop.accessibility().removeObserver(observed.observer());
    desktop.settle();
    EXPECT_TRUE(observed.received.empty());
    EXPECT_EQ(safari.registrations(), 0u);
}

TEST(SimAccessibility, SubscriptionAnswersThePlatformResultCodes) {
    SimDesktop desktop;
    auto safari = desktop.launch("Safari");
    auto window = safari.window("GitHub");
    auto& ax = desktop.accessibility();
    auto observer = *ax.createObserver(safari.pid(), [](Element, std::string_view) {});

    // The first subscription of a name on an element succeeds. Repeating it is refused, and an
    // unknown name is reported as unsupported rather than ignored.
    EXPECT_EQ(ax.addNotification(observer, safari.element(), ax::windowCreated), AxError::success);
    EXPECT_EQ(ax.addNotification(observer, safari.element(), ax::windowCreated),
              AxError::notificationAlreadyRegistered);
    EXPECT_EQ(ax.addNotification(observer, safari.element(), "AXNoSuchThing"),
              AxError::notificationUnsupported);

    // failSubscriptions(2) makes the next two subscription attempts on this app answer
    // cannotComplete, and the third succeeds. This is the sequence a caller that retries has to
    // handle.
    safari.failSubscriptions(2);
    EXPECT_EQ(ax.addNotification(observer, window.element(), ax::titleChanged),
              AxError::cannotComplete);
    EXPECT_EQ(ax.addNotification(observer, window.element(), ax::titleChanged),
              AxError::cannotComplete);
    EXPECT_EQ(ax.addNotification(observer, window.element(), ax::titleChanged), AxError::success);

    // The element is kept before close because the handle cannot be asked afterwards. Subscribing
    // on the destroyed element gives invalidElement.
    auto closed = safari.window("Closed");
    const auto closedElement = closed.element();
    closed.close();
    EXPECT_EQ(ax.addNotification(observer, closedElement, ax::titleChanged),
              AxError::invalidElement);

    // The observer was created for Safari's pid, so an element of another app is an illegal
    // argument.
    auto mail = desktop.launch("Mail");
    EXPECT_EQ(ax.addNotification(observer, mail.element(), ax::windowCreated),
              AxError::illegalArgument);

    // After removal the handle itself is refused with invalidObserver, whatever the element.
    ax.removeObserver(observer);
    EXPECT_EQ(ax.addNotification(observer, safari.element(), ax::mainWindowChanged),
              AxError::invalidObserver);

    // Without trust, observer creation yields nullopt rather than an error code.
    desktop.setTrusted(false);
    auto fresh = desktop.launch("Notes");
    EXPECT_EQ(ax.createObserver(fresh.pid(), [](Element, std::string_view) {}), std::nullopt);
}

// failObserverCreation returns the app, so it chains onto launch. It affects only that app: an app
// launched afterwards on the same desktop still gets an observer.
TEST(SimAccessibility, ObserverCreationCanBeMadeToFail) {
    SimDesktop desktop;
    auto safari = desktop.launch("Safari").failObserverCreation();
    EXPECT_EQ(
        desktop.accessibility().createObserver(safari.pid(), [](Element, std::string_view) {}),
        std::nullopt);
    EXPECT_NE(desktop.accessibility().createObserver(desktop.launch("Mail").pid(),
                                                     [](Element, std::string_view) {}),
              std::nullopt);
}

// Each typed read returns a value only when the attribute exists and holds that type, and nullopt
// otherwise. Reading the title as a boolean, for example, gives nothing.
TEST(SimAccessibility, ReadsGiveTheWantedTypeOrNothing) {
    SimDesktop desktop;
    auto safari = desktop.launch("Safari");
    // This window has no subrole and no close button, so reads of those attributes come back
    // empty.
    auto palette = safari.window("Tools", {.subrole = std::nullopt, .closeButton = false});
    auto window = safari.window("GitHub");
    auto& ax = desktop.accessibility();

    EXPECT_EQ(ax.text(window.element(), ax::title), "GitHub");
    EXPECT_EQ(ax.boolean(window.element(), ax::title), std::nullopt) << "wrong type";
    EXPECT_EQ(ax.text(window.element(), ax::subrole), "AXStandardWindow");
    // GitHub is created last, so it is the main and focused window. The windows list starts with
    // it, ahead of the older palette.
    EXPECT_EQ(ax.boolean(window.element(), ax::main), true);
    EXPECT_EQ(ax.element(safari.element(), ax::focusedWindow), window.element());
    EXPECT_EQ(ax.elements(safari.element(), ax::windows),
              (std::vector<Element>{window.element(), palette.element()}));
    EXPECT_EQ(ax.text(palette.element(), ax::subrole), std::nullopt);
    EXPECT_EQ(ax.element(palette.element(), ax::closeButton), std::nullopt);
    EXPECT_EQ(ax.pid(window.element()), safari.pid());

    // failRead breaks one attribute of one window and leaves the other windows readable. failReads
    // on the app also breaks reads of the app element, including its windows list.
    window.failRead(std::string(ax::title));
    EXPECT_EQ(ax.text(window.element(), ax::title), std::nullopt);
    EXPECT_EQ(ax.text(palette.element(), ax::title), "Tools");
    safari.failReads();
    EXPECT_EQ(ax.elements(safari.element(), ax::windows), std::nullopt);
}

// stalledSeconds adds up the simulated waiting for a stopped app. The first read waits the
// 6.0-second default. After a 0.4 timeout is set, the raise action and the window server's
// windowNumber lookup each wait 0.4 seconds, giving 6.0 + 0.4 + 0.4 = 6.8.
TEST(SimAccessibility, AnAppThatStopsAnsweringCostsItsMessagingTimeoutPerCall) {
    SimDesktop desktop;
    auto safari = desktop.launch("Safari");
    auto window = safari.window("GitHub");
    auto& ax = desktop.accessibility();
    safari.stopAnswering();

    EXPECT_EQ(ax.text(window.element(), ax::title), std::nullopt);
    EXPECT_DOUBLE_EQ(desktop.stalledSeconds(), 6.0) << "the system default before any is set";

    // Setting the timeout succeeds even while the app does not answer, and it applies to the calls
    // that follow.
    EXPECT_EQ(ax.setMessagingTimeout(safari.element(), 0.4), AxError::success);
    EXPECT_EQ(ax.performAction(window.element(), ax::raiseAction), AxError::cannotComplete);
    EXPECT_EQ(desktop.windowServer().windowNumber(window.element()), std::nullopt);
    EXPECT_DOUBLE_EQ(desktop.stalledSeconds(), 6.8);

    // Once the app answers again, the same read returns the title with no extra step.
    safari.stopAnswering(false);
    EXPECT_EQ(ax.text(window.element(), ax::title), "GitHub");
}

TEST(SimAccessibility, CloseButtonPressClosesAndMinimizedWritesMinimize) {
    SimDesktop desktop;
    auto safari = desktop.launch("Safari");
    auto docs = safari.window("Docs");
    auto github = safari.window("GitHub");
    auto& ax = desktop.accessibility();

    // Writing true to the minimized attribute minimizes the window, and false restores it.
    EXPECT_EQ(ax.setAttribute(docs.element(), ax::minimized, true), AxError::success);
    EXPECT_TRUE(docs.isMinimized());
    // A value of the wrong type is refused with illegalArgument, and the window stays minimized.
    EXPECT_EQ(ax.setAttribute(docs.element(), ax::minimized, std::string("yes")),
              AxError::illegalArgument);
    EXPECT_EQ(ax.setAttribute(docs.element(), ax::minimized, false), AxError::success);
    EXPECT_FALSE(docs.isMinimized());
    EXPECT_TRUE(docs.isMain()) << "a restored window becomes its app's main window";

    // The close button is found through the window's attribute. Pressing it destroys the window,
    // after which reads give nothing and a second press answers invalidElement.
    auto button = ax.element(github.element(), ax::closeButton);
    ASSERT_TRUE(button);
    EXPECT_EQ(ax.performAction(*button, ax::pressAction), AxError::success);
    EXPECT_FALSE(github.exists());
    EXPECT_EQ(ax.text(github.element(), ax::title), std::nullopt);
    EXPECT_EQ(ax.performAction(*button, ax::pressAction), AxError::invalidElement);
}

// The windows list holds windows on the shown space, windows set for every space (an empty spaces
// list) and minimized windows wherever they are. There, set only for Space 2, is left out until
// that space is shown.
TEST(SimAccessibility, WindowListOfAnAppShowsOnlyWindowsOnShownSpacesAndMinimizedOnes) {
    SimDesktop desktop;
    auto safari = desktop.launch("Safari");
    auto here = safari.window("Here");
    auto there = safari.window("There", {.spaces = std::vector<SpaceId>{2}});
    auto everywhere = safari.window("Everywhere", {.spaces = std::vector<SpaceId>{}});
    auto docked = safari.window("Docked", {.spaces = std::vector<SpaceId>{2}, .minimized = true});
    auto& ax = desktop.accessibility();
    // The result is dereferenced directly, so this helper assumes the app answers the windows
    // read.
    auto listed = [&] { return *ax.elements(safari.element(), ax::windows); };

    EXPECT_EQ(listed(),
              (std::vector<Element>{docked.element(), everywhere.element(), here.element()}));
    EXPECT_FALSE(there.isOnscreen());
    desktop.switchToSpace(2);
    // Showing Space 2 also activates Safari with its frontmost window there.
    EXPECT_EQ(listed(),
              (std::vector<Element>{there.element(), docked.element(), everywhere.element()}));
    EXPECT_TRUE(there.isKey());
    EXPECT_TRUE(there.isOnscreen());
    EXPECT_FALSE(here.isOnscreen());
}

// While untrusted, each prompting check counts one permission prompt and reads give nothing. Once
// trust is granted, the prompting check adds no prompt, keeping the count at 1, and the same
// element now reads its title without being recreated.
TEST(SimAccessibility, TrustIsReportedAndPromptingIsCounted) {
    SimDesktop desktop({.trusted = false});
    auto& ax = desktop.accessibility();
    EXPECT_FALSE(ax.isProcessTrusted());
    EXPECT_FALSE(ax.isProcessTrustedPrompting());
    EXPECT_EQ(desktop.permissionPrompts(), 1);
    auto window = desktop.launch("Safari").window("GitHub");
    EXPECT_EQ(ax.text(window.element(), ax::title), std::nullopt);
    desktop.setTrusted(true);
    EXPECT_TRUE(ax.isProcessTrustedPrompting());
    EXPECT_EQ(desktop.permissionPrompts(), 1);
    EXPECT_EQ(ax.text(window.element(), ax::title), "GitHub");
}

} // namespace
} // namespace trevlin::sim
