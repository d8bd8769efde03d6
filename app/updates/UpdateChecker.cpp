// The update checker's timers, request, completion and alert.
#include "updates/UpdateChecker.h"

#include "support/OsRelease.h"
#include "trevlin/SettingKeys.h"
#include "trevlin/UpdateFeed.h"
#include "trevlin/WebURL.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace trevlin {

namespace {

// duration_cast drops any fraction finer than Date's tick, so a value written here and read back
// through secondsOf can come out slightly below the mainQueue time it was made from.
PropertyValue::Date dateOf(Seconds seconds) {
    return PropertyValue::Date(std::chrono::duration_cast<PropertyValue::Date::duration>(
        std::chrono::duration<double>(seconds)));
}

// Turns the stored date back into fractional seconds since the Date clock's epoch, the same scale
// as mainQueue.now(), which dateOf stores.
Seconds secondsOf(PropertyValue::Date date) {
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

} // namespace

// An os-release without a usable version gives no value; comparedOS then treats the system as
// meeting any minimum.
std::optional<OSVersion> UpdateCheckerOptions::currentOS() {
    return OsRelease::read().version();
}

// Outside code cannot name the private Token, so this is the only way to build a checker, and
// every checker is owned by a shared_ptr, which the weak_from_this calls in start, check and show
// rely on.
std::shared_ptr<UpdateChecker> UpdateChecker::create(UpdateCheckerPorts ports,
                                                     UpdateCheckerOptions options) {
    return std::make_shared<UpdateChecker>(Token{}, ports, std::move(options));
}

// The platform's services are held by reference in the ports, so the platform must outlive the
// checker.
std::shared_ptr<UpdateChecker> UpdateChecker::create(const Platform& platform,
                                                     DefaultsDomain& defaults, HttpClient& http,
                                                     UpdateAlertPresenter& alerts,
                                                     UpdateCheckerOptions options) {
    return create(UpdateCheckerPorts{platform.mainQueue, platform.log, platform.workspace, defaults,
                                     http, alerts},
                  std::move(options));
}

UpdateChecker::UpdateChecker(Token, UpdateCheckerPorts ports, UpdateCheckerOptions options)
    : ports_(ports), options_(std::move(options)) {}

void UpdateChecker::start() {
    // A build that does not know its own number cannot tell whether a feed is newer.
    if (!options_.build.buildNumber()) return;
    // Both callbacks capture only a weak pointer, so the queue never keeps the checker alive, and
    // a callback that fires after destruction does nothing.
    std::weak_ptr<UpdateChecker> weak = weak_from_this();
    firstCheck_ = ports_.mainQueue.asyncAfter(firstCheckDelay, [weak] {
        if (auto self = weak.lock()) self->checkIfDue();
    });
    // The handle is kept in timer_ so that stop can cancel it and hasTimer can report it.
    timer_ = ports_.mainQueue.repeating(timerInterval, [weak] {
        if (auto self = weak.lock()) self->checkIfDue();
    });
}

// Only the timers are cancelled. A request already sent still reaches finish if the checker is
// alive when it completes.
void UpdateChecker::stop() {
    firstCheck_.cancel();
    if (timer_) timer_->cancel();
    timer_.reset();
}

// A missing preference is passed to isDue as no value, so whether the check is due is decided in
// UpdateCheck::isDue.
void UpdateChecker::checkIfDue() {
    const auto lastCheck = SettingKeys::updateLastCheck.read(ports_.defaults);
    const std::optional<double> last =
        lastCheck ? std::optional<double>(secondsOf(*lastCheck)) : std::nullopt;
    if (UpdateCheck::isDue(last, ports_.mainQueue.now())) check(false);
}

// The result is the allowed feed hosts plus the feed URL's own host, added only when it is absent
// so no host appears twice. With hosts {a, b}, a feed on b gives {a, b} and a feed on c gives {a,
// b, c}. A feedURL that does not parse adds nothing.
std::vector<std::string> UpdateChecker::redirectHosts() const {
    std::vector<std::string> hosts(UpdateFeed::allowedHosts.begin(),
                                   UpdateFeed::allowedHosts.end());
    if (const auto feed = WebURL::parse(options_.feedURL)) {
        if (std::find(hosts.begin(), hosts.end(), feed->host) == hosts.end())
            hosts.push_back(feed->host);
    }
    return hosts;
}

void UpdateChecker::check(bool manual) {
    // inFlight_ is cleared only in finish, so every later check waits for this request's
    // completion.
    if (inFlight_) return;
    inFlight_ = true;
    // A manual check leaves the stamp alone here; finish writes it only when a valid feed arrived.
    if (!manual) {
        SettingKeys::updateLastCheck.write(ports_.defaults, dateOf(ports_.mainQueue.now()));
    }
    HttpRequest request;
    request.method = HttpRequest::Method::get;
    request.url = options_.feedURL;
    request.timeout = options_.timeout;
    request.redirectHosts = redirectHosts();
    std::weak_ptr<UpdateChecker> weak = weak_from_this();
    ports_.http.send(std::move(request), [weak, manual](HttpResult result) {
        auto self = weak.lock();
        if (!self) return;
        const auto feed = self->feedOf(result);
        self->finish(feed, manual);
    });
}

// The answer is tested in a fixed order: no answer, then a status other than 200, then a body that
// fails to parse. Each failure writes exactly one log line and returns no feed.
std::optional<UpdateFeed> UpdateChecker::feedOf(const HttpResult& result) {
    if (const auto* failure = std::get_if<HttpFailure>(&result)) {
        ports_.log.write("Trevlin: update check failed: " + failure->description);
        return std::nullopt;
    }
    // The failure case has returned above. std::get throws if the result holds any other
    // alternative.
    const auto& response = std::get<HttpResponse>(result);
    if (response.status != 200) {
        ports_.log.write("Trevlin: update check got HTTP status " +
                         std::to_string(response.status));
        return std::nullopt;
    }
    // A body cut off at the size limit is not the server's document, whatever it parses as.
    auto feed = response.bodyTruncated ? std::nullopt : UpdateFeed::parse(response.body);
    if (!feed) ports_.log.write("Trevlin: update feed was not valid");
    return feed;
}

OSVersion UpdateChecker::comparedOS() const {
    // An unknown system (a rolling release without VERSION_ID) is taken as new enough: it is
    // the newest of its line, and a wrong "needs a newer system" would hide every update.
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    return options_.os.value_or(OSVersion{most, most, most});
}

// inFlight_ is cleared before the alert is shown, so a new check can start while the alert is on
// screen. A build without a number is compared as 0. The skipped build is read on every finish, so
// a skip chosen earlier applies to this prompt.
void UpdateChecker::finish(const std::optional<UpdateFeed>& feed, bool manual) {
    inFlight_ = false;
    if (manual && feed) {
        SettingKeys::updateLastCheck.write(ports_.defaults, dateOf(ports_.mainQueue.now()));
    }
    const auto prompt =
        UpdateCheck::prompt(feed, options_.build.buildNumber().value_or(0), comparedOS(), manual,
                            SettingKeys::updateSkippedBuild.read(ports_.defaults));
    if (prompt) show(*prompt);
}

void UpdateChecker::show(const UpdatePrompt& prompt) {
    std::weak_ptr<UpdateChecker> weak = weak_from_this();
    ports_.alerts.present(UpdateAlert::of(prompt, options_.build.displayVersion()),
                          [weak, prompt](std::size_t button) {
                              if (auto self = weak.lock()) self->answered(prompt, button);
                          });
}

// Only an "available" prompt that carries a feed acts on the answer. Button 0 opens the download
// link. Button 2 records the skipped build, but only when the prompt offered a skip. Any other
// index changes nothing.
void UpdateChecker::answered(const UpdatePrompt& prompt, std::size_t button) {
    if (prompt.kind != UpdatePrompt::Kind::available || !prompt.feed) return;
    if (button == 0) {
        ports_.workspace.openURL(prompt.feed->url);
    } else if (button == 2 && prompt.offerSkip) {
        SettingKeys::updateSkippedBuild.write(ports_.defaults, prompt.feed->build);
    }
}

} // namespace trevlin
