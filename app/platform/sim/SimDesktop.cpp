// The scripting interface of the simulated desktop: what a test (or the demo) does as the user,
// as an app, or as a misbehaving platform.
#include "platform/sim/SimDesktop.h"

#include "platform/sim/SimPorts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace trevlin::sim {

// --- SimApp ------------------------------------------------------------------------------------

Element SimApp::element() const {
    // The token comes from the same applicationToken call that launch stores as the app's
    // elementToken, so both name the same element.
    return Element(s_->applicationToken(pid_));
}

// The record is read without a liveness check, so an ended app still reports its name while it
// stays in apps. An unknown pid gives an empty string.
std::string SimApp::name() const {
    auto found = s_->apps.find(pid_);
    return found == s_->apps.end() ? std::string() : found->second.name;
}

// Running means liveApp finds the app. This is stricter than name, reopenRequests and
// messagingTimeout, which read the record directly.
bool SimApp::isRunning() const {
    return s_->liveApp(pid_) != nullptr;
}

bool SimApp::isHidden() const {
    const auto* app = s_->liveApp(pid_);
    return app && app->hidden;
}

bool SimApp::isFrontmost() const {
    return s_->frontmost == pid_;
}

SimWindow SimApp::window(std::string title, WindowOptions options) {
    // openWindow creates the window and returns its number; the handle only wraps that number.
    return SimWindow(s_, s_->openWindow(pid_, std::move(title), options));
}

std::optional<SimWindow> SimApp::windowTitled(std::string_view title) const {
    // Windows are searched in windowsOf order, and the first exact title match wins, so duplicate
    // titles resolve to the earliest window.
    for (auto number : s_->windowsOf(pid_))
        if (s_->window(number)->title == title) return SimWindow(s_, number);
    return std::nullopt;
}

std::vector<SimWindow> SimApp::windows() const {
    std::vector<SimWindow> list;
    for (auto number : s_->windowsOf(pid_))
        list.push_back(SimWindow(s_, number));
    return list;
}

std::optional<SimWindow> SimApp::focusedWindow() const {
    const auto* app = s_->liveApp(pid_);
    // The result is empty when the app is not live or has no focused window; mainWindow follows
    // the same rule.
    if (!app || !app->focused) return std::nullopt;
    return SimWindow(s_, *app->focused);
}

std::optional<SimWindow> SimApp::mainWindow() const {
    const auto* app = s_->liveApp(pid_);
    if (!app || !app->main) return std::nullopt;
    return SimWindow(s_, *app->main);
}

SimApp& SimApp::activate() {
    s_->userActivate(pid_);
    return *this;
}

SimApp& SimApp::hide() {
    s_->hideApp(pid_);
    return *this;
}

SimApp& SimApp::unhide() {
    s_->unhideApp(pid_);
    return *this;
}

SimApp& SimApp::quit() {
    const auto* app = s_->liveApp(pid_);
    // A refusing or non-live app is left untouched. The true passed to terminateApp is what
    // separates quit from vanish, which passes false.
    if (app && !app->refusesQuit) s_->terminateApp(pid_, true);
    return *this;
}

SimApp& SimApp::vanish() {
    s_->terminateApp(pid_, false);
    return *this;
}

SimApp& SimApp::setPolicy(ActivationPolicy policy) {
    // Like every setter below, this does nothing when the app is not live.
    if (auto* app = s_->liveApp(pid_)) app->policy = policy;
    return *this;
}

int SimApp::reopenRequests() const {
    auto found = s_->apps.find(pid_);
    return found == s_->apps.end() ? 0 : found->second.reopenRequests;
}

std::optional<Seconds> SimApp::messagingTimeout() const {
    auto found = s_->apps.find(pid_);
    return found == s_->apps.end() ? std::nullopt : found->second.messagingTimeout;
}

std::size_t SimApp::registrations() const {
    std::size_t count = 0;
    // This sums the registration lists of all observers created for this pid, whatever element
    // each registration is on.
    for (const auto& [id, observer] : s_->observers)
        if (observer.pid == pid_) count += observer.registrations.size();
    return count;
}

std::size_t SimApp::registrations(std::string_view notification) const {
    std::size_t count = 0;
    for (const auto& [id, observer] : s_->observers) {
        if (observer.pid != pid_) continue;
        // Each registration pairs something with a notification name in second; only exact name
        // matches are counted.
        for (const auto& r : observer.registrations)
            if (r.second == notification) ++count;
    }
    return count;
}

SimApp& SimApp::failObserverCreation(bool fails) {
    if (auto* app = s_->liveApp(pid_)) app->observerCreationFails = fails;
    return *this;
}

SimApp& SimApp::failSubscriptions(int count) {
    // Negative counts clamp to zero, so they clear pending failures rather than going below zero.
    if (auto* app = s_->liveApp(pid_)) app->subscriptionFailures = std::max(count, 0);
    return *this;
}

SimApp& SimApp::failReads(bool fails) {
    if (auto* app = s_->liveApp(pid_)) app->readsFail = fails;
    return *this;
}

SimApp& SimApp::failRead(std::string attribute) {
    if (auto* app = s_->liveApp(pid_)) app->failingReads.insert(std::move(attribute));
    return *this;
}

SimApp& SimApp::stopAnswering(bool stops) {
    if (auto* app = s_->liveApp(pid_)) app->unresponsive = stops;
    return *this;
}

SimApp& SimApp::refuseQuit(bool refuses) {
    if (auto* app = s_->liveApp(pid_)) app->refusesQuit = refuses;
    return *this;
}

// --- SimWindow ---------------------------------------------------------------------------------

Element SimWindow::element() const {
    // This is a linear scan over every element record for the window-kind record with this number.
    // A null element is returned when none matches.
    for (const auto& [token, record] : s_->elements)
        if (record.kind == ElementRecord::Kind::window && record.window == number_)
            return Element(token);
    return Element();
}

Element SimWindow::closeButton() const {
    const auto* w = s_->window(number_);
    return w ? Element(w->closeButtonToken) : Element();
}

Pid SimWindow::pid() const {
    // This scans the same records as element(). The pid is 0 when no window record matches, and
    // app() then wraps pid 0.
    for (const auto& [token, record] : s_->elements)
        if (record.kind == ElementRecord::Kind::window && record.window == number_)
            return record.pid;
    return 0;
}

SimApp SimWindow::app() const {
    return SimApp(s_, pid());
}

bool SimWindow::exists() const {
    return s_->window(number_) != nullptr;
}

std::string SimWindow::title() const {
    const auto* w = s_->window(number_);
    return w ? w->title : std::string();
}

bool SimWindow::isMinimized() const {
    const auto* w = s_->window(number_);
    return w && w->minimized;
}

bool SimWindow::isOnscreen() const {
    const auto* w = s_->window(number_);
    return w && s_->isOnscreen(*w);
}

bool SimWindow::isMain() const {
    const auto* w = s_->window(number_);
    // Main and focused are stored on the owning app, so both checks need the window's app to be
    // live.
    const auto* app = w ? s_->liveApp(w->pid) : nullptr;
    return app && app->main == number_;
}

bool SimWindow::isFocused() const {
    const auto* w = s_->window(number_);
    const auto* app = w ? s_->liveApp(w->pid) : nullptr;
    return app && app->focused == number_;
}

bool SimWindow::isKey() const {
    // Key status is read only from lastKeyWindow's second half, not from the app's focused window.
    return s_->lastKeyWindow && s_->lastKeyWindow->second == number_;
}

bool SimWindow::isOrderedIn() const {
    const auto* w = s_->window(number_);
    return w && w->orderedIn;
}

Rect SimWindow::frame() const {
    const auto* w = s_->window(number_);
    return w ? w->frame : Rect{};
}

std::vector<SpaceId> SimWindow::spaces() const {
    const auto* w = s_->window(number_);
    return w ? w->spaces : std::vector<SpaceId>{};
}

SimWindow& SimWindow::focus() {
    auto* w = s_->window(number_);
    auto* app = w ? s_->liveApp(w->pid) : nullptr;
    if (!app) return *this;
    // The steps run in a fixed order: order in, unhide, restore, make current, bring to front.
    // checkKeyWindow runs last so it sees the final app and window state.
    w->orderedIn = true;
    s_->unhideApp(app->pid);
    if (w->minimized) s_->setMinimized(number_, false);
    s_->makeCurrent(*app, number_);
    s_->setFrontmost(app->pid);
    s_->checkKeyWindow();
    return *this;
}

SimWindow& SimWindow::minimize() {
    s_->setMinimized(number_, true);
    return *this;
}

SimWindow& SimWindow::restore() {
    s_->setMinimized(number_, false);
    return *this;
}

SimWindow& SimWindow::setTitle(std::string title) {
    s_->setTitle(number_, std::move(title));
    return *this;
}

SimWindow& SimWindow::close() {
    s_->closeWindow(number_);
    return *this;
}

SimWindow& SimWindow::show() {
    auto* w = s_->window(number_);
    auto* app = w ? s_->liveApp(w->pid) : nullptr;
    // An already ordered-in window is left alone, so show never takes main and focused from
    // another window. Unlike focus, it neither unhides the app nor changes the frontmost app.
    if (!app || w->orderedIn) return *this;
    w->orderedIn = true;
    s_->makeCurrent(*app, number_);
    return *this;
}

SimWindow& SimWindow::moveToSpaces(std::vector<SpaceId> spaces) {
    if (auto* w = s_->window(number_)) w->spaces = std::move(spaces);
    return *this;
}

SimWindow& SimWindow::setFrame(Rect frame) {
    if (auto* w = s_->window(number_)) w->frame = frame;
    return *this;
}

SimWindow& SimWindow::setLayer(std::int64_t layer) {
    if (auto* w = s_->window(number_)) w->layer = layer;
    return *this;
}

SimWindow& SimWindow::setAlpha(double alpha) {
    if (auto* w = s_->window(number_)) w->alpha = alpha;
    return *this;
}

SimWindow& SimWindow::setSubrole(std::optional<std::string> subrole) {
    if (auto* w = s_->window(number_)) w->subrole = std::move(subrole);
    return *this;
}

SimWindow& SimWindow::failNumberRead(bool fails) {
    if (auto* w = s_->window(number_))
        w->numberRead = fails ? WindowRecord::NumberRead::fails : WindowRecord::NumberRead::answers;
    return *this;
}

SimWindow& SimWindow::numberReadsAsZero(bool zero) {
    if (auto* w = s_->window(number_))
        w->numberRead = zero ? WindowRecord::NumberRead::zero : WindowRecord::NumberRead::answers;
    return *this;
}

SimWindow& SimWindow::omitFromWindowList(bool omitted) {
    if (auto* w = s_->window(number_)) w->omittedFromList = omitted;
    return *this;
}

SimWindow& SimWindow::failRead(std::string attribute) {
    if (auto* w = s_->window(number_)) w->failingReads.insert(std::move(attribute));
    return *this;
}

SimWindow& SimWindow::removeCloseButton() {
    if (auto* w = s_->window(number_)) {
        // The button's element record is erased, and the token is set to 0, so closeButton
        // afterwards returns Element(0).
        s_->elements.erase(w->closeButtonToken);
        w->closeButtonToken = 0;
    }
    return *this;
}

// --- SimDesktop --------------------------------------------------------------------------------

SimDesktop::SimDesktop(SimOptions options) : s_(std::make_unique<SimState>(std::move(options))) {}

// The destructor is defaulted here, where SimState is a complete type, as unique_ptr needs for
// destroying it.
SimDesktop::~SimDesktop() = default;

Accessibility& SimDesktop::accessibility() {
    return *s_->accessibility;
}
WindowServer& SimDesktop::windowServer() {
    return *s_->windowServer;
}
Workspace& SimDesktop::workspace() {
    return *s_->workspace;
}
EventTap& SimDesktop::eventTap() {
    return *s_->eventTap;
}
MainQueue& SimDesktop::mainQueue() {
    return *s_->queue;
}
Processes& SimDesktop::processes() {
    return *s_->processes;
}
Screens& SimDesktop::screens() {
    return *s_->screens;
}
Pointer& SimDesktop::pointer() {
    return *s_->pointerPort;
}
SimDesktop& SimDesktop::setInputMethodFramework(std::optional<std::string> name) {
    s_->layout.inputMethod = std::move(name);
    return *this;
}

KeyboardLayout& SimDesktop::keyboardLayout() {
    return s_->layout;
}
Log& SimDesktop::log() {
    return *s_->log;
}
OwnWindows& SimDesktop::ownWindows() {
    return *s_->ownWindows;
}

Platform SimDesktop::platform() {
    // Platform holds references into this desktop's state, so it must not outlive the desktop.
    return Platform{accessibility(),  windowServer(), workspace(), eventTap(),
                    mainQueue(),      processes(),    screens(),   pointer(),
                    keyboardLayout(), log(),          ownWindows()};
}

Seconds SimDesktop::now() const {
    return s_->queue->now();
}

std::size_t SimDesktop::advance(Seconds seconds) {
    // With an outside queue, ownQueue is null and nothing runs, so the result is 0.
    return s_->ownQueue ? s_->ownQueue->advance(seconds) : 0;
}

VirtualQueue* SimDesktop::virtualQueue() {
    return s_->ownQueue.get();
}

SimApp SimDesktop::launch(std::string name, AppOptions options) {
    AppRecord app;
    // Pids come from a counter in the state, so each launch gets a new one, even after an app has
    // quit.
    app.pid = s_->nextPid++;
    std::string compact;
    // Only spaces are removed before lowering. The cast to unsigned char keeps tolower defined for
    // bytes above 0x7F. For example, "Visual Studio" becomes "visualstudio".
    for (char c : name)
        if (c != ' ') compact += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!options.bare) {
        // Continuing the example, the defaults are "sim.visualstudio", "/Applications/Visual
        // Studio.app" and "/Applications/Visual Studio.app/Contents/MacOS/Visual Studio". Each
        // default applies only where the option is empty.
        app.bundleIdentifier = options.bundleIdentifier.value_or("sim." + compact);
        app.bundlePath = options.bundlePath.value_or("/Applications/" + name + ".app");
        // The path dereferences bundlePath, which the line above has just set.
        app.executablePath =
            options.executablePath.value_or(*app.bundlePath + "/Contents/MacOS/" + name);
    } else {
        // A bare app gets no bundle identifier or bundle path. Its executable defaults to
        // "/usr/local/bin/visualstudio" in the example.
        app.executablePath = options.executablePath.value_or("/usr/local/bin/" + compact);
    }
    app.name = std::move(name);
    app.policy = options.policy;
    // noLaunchDate wins even when a launchDate is given.
    if (!options.noLaunchDate) app.launchDate = options.launchDate.value_or(s_->queue->now());
    app.elementToken = s_->applicationToken(app.pid);
    // The pid is copied before the record is moved into the map.
    const Pid pid = app.pid;
    s_->apps.emplace(pid, std::move(app));
    // The launch notification is posted only after the record is in apps.
    s_->postWorkspace(WorkspaceEvent::Kind::launched, pid);
    return SimApp(s_.get(), pid);
}

SimApp SimDesktop::own() {
    return SimApp(s_.get(), s_->options.ownPid);
}

std::optional<SimApp> SimDesktop::find(std::string_view name) const {
    // Ended apps are skipped, and the first live match in the map's iteration order is returned.
    for (const auto& [pid, app] : s_->apps)
        if (!app.terminated && app.name == name) return SimApp(s_.get(), pid);
    return std::nullopt;
}

std::optional<SimApp> SimDesktop::app(Pid pid) const {
    // Unlike find, this returns a handle for an ended app as long as its record remains.
    if (!s_->apps.contains(pid)) return std::nullopt;
    return SimApp(s_.get(), pid);
}

std::optional<SimApp> SimDesktop::frontmost() const {
    if (!s_->frontmost) return std::nullopt;
    return SimApp(s_.get(), *s_->frontmost);
}

std::optional<SimWindow> SimDesktop::keyWindow() const {
    if (!s_->lastKeyWindow) return std::nullopt;
    return SimWindow(s_.get(), s_->lastKeyWindow->second);
}

std::optional<SimWindow> SimDesktop::window(WindowNumber number) const {
    if (!s_->window(number)) return std::nullopt;
    return SimWindow(s_.get(), number);
}

SimDesktop& SimDesktop::switchToSpace(SpaceId space) {
    s_->switchToSpace(space);
    return *this;
}

SpaceId SimDesktop::currentSpace(std::size_t display) const {
    // A display index past the end gives Space 0.
    return display < s_->displays.size() ? s_->displays[display].currentSpace : 0;
}

SimDesktop& SimDesktop::failSpaceQueries(bool fails) {
    s_->spaceQueriesFail = fails;
    return *this;
}

SimDesktop& SimDesktop::failWindowList(bool fails) {
    s_->windowListFails = fails;
    return *this;
}

SimDesktop& SimDesktop::hold(ModifierKey key) {
    // held is a set, so holding a key that is already down sends no event. The flags are read
    // after the insert, so the event carries the new modifier state.
    if (!s_->held.insert(key).second) return *this;
    TapEvent e;
    e.type = TapEventType::flagsChanged;
    e.keyCode = modifierInfo(key).keyCode;
    e.flags = s_->flags();
    s_->deliver(e);
    return *this;
}

SimDesktop& SimDesktop::release(ModifierKey key) {
    // Releasing a key that is not held sends nothing. The flags are read after the erase.
    if (s_->held.erase(key) == 0) return *this;
    TapEvent e;
    e.type = TapEventType::flagsChanged;
    e.keyCode = modifierInfo(key).keyCode;
    e.flags = s_->flags();
    s_->deliver(e);
    return *this;
}

namespace {
// Keys whose events carry the Fn flag (and, for the arrows, the keypad flag), as real keyboards
// report them.
std::uint64_t keyFlags(VirtualKeyCode key) {
    // Codes 123 to 126 are the four arrows listed in keys, and they carry both flags. The codes
    // listed in the switch carry only the function flag.
    if (key >= 123 && key <= 126) return eventFlags::function | eventFlags::numericPad;
    switch (key) {
    case 122:
    case 120:
    case 99:
    case 118:
    case 96:
    case 97:
    case 98:
    case 100:
    case 101:
    case 109:
    case 103:
    case 111:
    case 105:
    case 107:
    case 113:
    case 106:
    case 64:
    case 79:
    case 80:
    case 90:
    case 114:
    case 115:
    case 116:
    case 117:
    case 119:
    case 121:
        return eventFlags::function;
    default:
        return 0;
    }
}
} // namespace

SimDesktop& SimDesktop::keyDown(VirtualKeyCode key, bool autoRepeat) {
    TapEvent e;
    e.type = TapEventType::keyDown;
    e.keyCode = key;
    e.isAutoRepeat = autoRepeat;
    // The flags combine the held modifiers with the key's own flags.
    e.flags = s_->flags() | keyFlags(key);
    s_->deliver(e);
    return *this;
}

SimDesktop& SimDesktop::keyUp(VirtualKeyCode key) {
    TapEvent e;
    e.type = TapEventType::keyUp;
    e.keyCode = key;
    e.flags = s_->flags() | keyFlags(key);
    s_->deliver(e);
    return *this;
}

SimDesktop& SimDesktop::press(VirtualKeyCode key) {
    // The key-down here is never an auto-repeat.
    return keyDown(key).keyUp(key);
}

SimDesktop& SimDesktop::type(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // One UTF-8 character at a time.
        const auto lead = static_cast<unsigned char>(text[i]);
        // The byte count comes from the lead byte only. For example, "é" has lead 0xC3, so it is 2
        // bytes, and "€" has lead 0xE2, so it is 3 bytes.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const auto character = text.substr(i, length);
        i += length;
        const auto key = UsKeyboardLayout::keyFor(character);
        // Characters with no key on the U.S. layout are skipped silently.
        if (!key) continue;
        const bool shiftHeld =
            s_->held.contains(ModifierKey::leftShift) || s_->held.contains(ModifierKey::rightShift);
        // key->second marks a character that needs Shift. Shift is added only when neither Shift
        // key is already down. For "A", this sends a flags-changed event for left Shift, then
        // key-down and key-up, then a second flags-changed event.
        const bool addShift = key->second && !shiftHeld;
        if (addShift) hold(ModifierKey::leftShift);
        press(key->first);
        if (addShift) release(ModifierKey::leftShift);
    }
    return *this;
}

SimDesktop& SimDesktop::scrollLines(std::int64_t lines) {
    TapEvent e;
    e.type = TapEventType::scrollWheel;
    e.flags = s_->flags();
    e.scrollDeltaAxis1 = lines;
    // Each wheel line is also given as 10 points, so 3 lines give 30.
    e.scrollPointDeltaAxis1 = static_cast<double>(lines) * 10.0;
    s_->deliver(e);
    return *this;
}

SimDesktop& SimDesktop::scrollPoints(double points) {
    TapEvent e;
    e.type = TapEventType::scrollWheel;
    e.flags = s_->flags();
    e.scrollIsContinuous = true;
    e.scrollPointDeltaAxis1 = points;
    // The line delta truncates toward zero: 25 points give 2 lines, -25 give -2, and 9 give 0.
    e.scrollDeltaAxis1 = static_cast<std::int64_t>(std::trunc(points / 10.0));
    s_->deliver(e);
    return *this;
}

std::uint64_t SimDesktop::heldFlags() const {
    return s_->flags();
}

const std::vector<DeliveredEvent>& SimDesktop::deliveredEvents() const {
    return s_->delivered;
}

void SimDesktop::clearDeliveredEvents() {
    s_->delivered.clear();
}

int SimDesktop::systemSwitcherActivations() const {
    return s_->systemSwitcher;
}

SimDesktop& SimDesktop::movePointer(Point location) {
    s_->pointer = location;
    return *this;
}

SimDesktop& SimDesktop::refuseEventTap(bool refused) {
    s_->tapRefused = refused;
    return *this;
}

SimDesktop& SimDesktop::holdChordElsewhere(TapChord chord, std::string holder) {
    // An empty holder name releases the chord rather than storing it.
    if (holder.empty())
        s_->chordsHeldElsewhere.erase(chord);
    else
        s_->chordsHeldElsewhere[chord] = std::move(holder);
    return *this;
}

std::vector<TapChord> SimDesktop::tapIdleChords() const {
    // The newest tap is taken to be the entry with the greatest key. With no taps, the chord list
    // is empty and tapIsCapturing returns false.
    return s_->taps.empty() ? std::vector<TapChord>{} : s_->taps.rbegin()->second.idleChords;
}

bool SimDesktop::tapIsCapturing() const {
    return !s_->taps.empty() && s_->taps.rbegin()->second.capturing;
}

SimDesktop& SimDesktop::disableTapByTimeout() {
    s_->reportTapDisabled(TapEventType::tapDisabledByTimeout);
    return *this;
}

SimDesktop& SimDesktop::disableTapByUserInput() {
    s_->reportTapDisabled(TapEventType::tapDisabledByUserInput);
    return *this;
}

std::size_t SimDesktop::tapCount() const {
    return s_->taps.size();
}

SimDesktop& SimDesktop::setTrusted(bool trusted) {
    s_->trusted = trusted;
    return *this;
}

int SimDesktop::permissionPrompts() const {
    return s_->prompts;
}

SimDesktop& SimDesktop::setSecureInput(bool enabled, std::optional<Pid> holder) {
    s_->secureInput = enabled;
    // Turning Secure Input off drops the holder, whatever holder is passed.
    s_->secureInputHolder = enabled ? holder : std::nullopt;
    return *this;
}

SimDesktop& SimDesktop::setReduceMotion(bool reduce) {
    s_->reduceMotion = reduce;
    return *this;
}

std::optional<bool> SimDesktop::isHotKeyEnabled(SymbolicHotKeyId hotkey) const {
    return s_->hotKeys.isEnabled(hotkey);
}

SimDesktop& SimDesktop::setProcessAlive(Pid pid, bool alive) {
    // This overwrites any earlier state for the pid and adds the pid when it is new.
    s_->foreignProcesses[pid] = alive;
    return *this;
}

SimDesktop& SimDesktop::failChildLaunch(bool fails) {
    s_->childLaunchFails = fails;
    return *this;
}

const std::vector<ChildLaunch>& SimDesktop::childLaunches() const {
    return s_->childLaunches;
}

SimDesktop& SimDesktop::endChild(Pid pid) {
    // Only children the state already records are marked ended; unknown pids are ignored.
    if (auto found = s_->children.find(pid); found != s_->children.end()) found->second = false;
    return *this;
}

const std::vector<std::pair<Pid, EventRecord>>& SimDesktop::postedEventRecords() const {
    return s_->eventRecords;
}

const std::vector<std::string>& SimDesktop::logLines() const {
    return s_->logLines;
}

const std::vector<std::string>& SimDesktop::openedURLs() const {
    return s_->urls;
}

Seconds SimDesktop::stalledSeconds() const {
    return s_->stalled;
}

} // namespace trevlin::sim
