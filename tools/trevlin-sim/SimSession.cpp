// The simulated desktop's program session: start-up, the script runner, serving, and the
// commands that play the user and print what the user would see.
#include "SimSession.h"

#include "platform/sim/UsKeyboardLayout.h"
#include "shell/StatusItem.h"
#include "trevlin/HotKeyJournal.h"
#include "trevlin/TapStatusTexts.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <map>
#include <ostream>

namespace trevlin::simtool {

namespace {

// The pause between two commands: enough for the notifications a command causes to arrive,
// as they would between two actions of a person.
constexpr Seconds stepPause = 0.02;

// Left-hand keys have two names each (command and cmd, option and alt, control and ctrl);
// right-hand keys are reached only by the r-prefixed names. An unknown name yields nullopt, which
// execute reports.
std::optional<sim::ModifierKey> modifierNamed(std::string_view name) {
    static const std::map<std::string, sim::ModifierKey, std::less<>> table{
        {"command", sim::ModifierKey::leftCommand},   {"cmd", sim::ModifierKey::leftCommand},
        {"rcommand", sim::ModifierKey::rightCommand}, {"shift", sim::ModifierKey::leftShift},
        {"rshift", sim::ModifierKey::rightShift},     {"option", sim::ModifierKey::leftOption},
        {"alt", sim::ModifierKey::leftOption},        {"roption", sim::ModifierKey::rightOption},
        {"control", sim::ModifierKey::leftControl},   {"ctrl", sim::ModifierKey::leftControl},
        {"rcontrol", sim::ModifierKey::rightControl}, {"fn", sim::ModifierKey::function},
    };
    const auto found = table.find(name);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

std::optional<VirtualKeyCode> keyNamed(std::string_view name) {
    namespace keys = sim::keys;
    static const std::map<std::string, VirtualKeyCode, std::less<>> table{
        {"tab", keys::tab},          {"grave", keys::grave},    {"escape", keys::escape},
        {"return", keys::returnKey}, {"space", keys::space},    {"delete", keys::deleteKey},
        {"up", keys::upArrow},       {"down", keys::downArrow}, {"left", keys::leftArrow},
        {"right", keys::rightArrow}, {"comma", keys::comma},    {"period", keys::period},
    };
    // Named keys are looked up first, so "space" and "comma" never reach the keyboard layout.
    if (const auto found = table.find(name); found != table.end()) return found->second;
    // Anything else is looked up on the U.S. layout, and its key code is used; e.g. "a".
    if (auto key = sim::UsKeyboardLayout::keyFor(name)) return key->first;
    return std::nullopt;
}

std::optional<double> number(std::string_view text) {
    double value = 0;
    // The whole text must parse: "0.3" gives 0.3, while "0.3s" and " 1" are rejected.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The panel row's text: the app name, then an em dash and the title; an untitled item shows only
// the app name.
std::string rowText(const SwitcherItem& item) {
    if (item.title.empty()) return item.appName;
    return item.appName + " \u2014 " + item.title;
}

// "unknown" when the desktop has no value for the hot key.
const char* onOff(std::optional<bool> enabled) {
    if (!enabled) return "unknown";
    return *enabled ? "on" : "off";
}

} // namespace

// --- Processes ----------------------------------------------------------------------------------

std::optional<Pid> StateProcesses::launch(const std::string& executable,
                                          const std::vector<std::string>& arguments) {
    // The caller's arguments are copied and "--state" plus the state root is appended, so each
    // process launched through this object is given the same state folder.
    std::vector<std::string> withState = arguments;
    withState.push_back("--state");
    withState.push_back(state_.string());
    return posix_.launch(executable, withState);
}

// --- Log and user interface ---------------------------------------------------------------------

class SimSession::TeeLog final : public Log {
public:
    TeeLog(Log& desktopLog, bool toStandardError)
        : desktopLog_(desktopLog), toStandardError_(toStandardError) {}
    // Every line goes to the desktop's log; in verbose mode it is also written to standard error,
    // flushed line by line.
    void write(std::string_view line) override {
        desktopLog_.write(line);
        if (toStandardError_) std::cerr << line << std::endl;
    }

private:
    Log& desktopLog_;
    bool toStandardError_;
};

class SimSession::Ui final : public ApplicationUi {
public:
    explicit Ui(SimSession& session) : session_(session) {}

    // "user" and "login" give an open-application event, the latter marked as a login item; any
    // other value gives no launch event.
    std::optional<LaunchEvent> currentLaunchEvent() override {
        const std::string& by = session_.options_.launchedBy;
        if (by == "user") return LaunchEvent{LaunchEvent::openApplication, std::nullopt};
        if (by == "login")
            return LaunchEvent{LaunchEvent::openApplication, LaunchEvent::launchedAsLoginItem};
        return std::nullopt;
    }
    void installMainMenu(const Menu& menu) override { mainMenu = menu; }
    void installStatusItem(StatusItem& item) override { statusItem = &item; }
    void removeStatusItem() override { statusItem = nullptr; }
    void showAboutPanel() override { session_.out_ << "About Trevlin panel shown" << std::endl; }
    // The window is created in the background and its number returned.
    std::optional<WindowNumber> createWindow(const WindowRequest& request) override {
        sim::WindowOptions options;
        options.titled = request.titled;
        options.inBackground = true; // brought to the front by the delegate
        return session_.desktop_->own().window(request.title, options).number();
    }
    // The delegate hears of termination before quit(0) stops the loop.
    void terminate() override {
        session_.delegate_->applicationWillTerminate();
        session_.quit(0);
    }

    std::optional<Menu> mainMenu;
    StatusItem* statusItem = nullptr;

private:
    SimSession& session_;
};

// --- Session ------------------------------------------------------------------------------------

SimSession::SimSession(SessionOptions options, std::ostream& out)
    : options_(std::move(options)), out_(out), processes_(options_.state.root), signals_(loop_) {
    sim::SimOptions desktopOptions;
    desktopOptions.ownPid = processes_.ownPid();
    desktopOptions.ownExecutablePath = processes_.executablePath();
    desktopOptions.hotKeyFolder = options_.state.hotKeyFolder();
    desktopOptions.queue = &loop_;
    desktopOptions.trusted = options_.trusted;
    desktopOptions.startTime = loop_.now();
    desktop_ = std::make_unique<sim::SimDesktop>(desktopOptions);
    // The tee wraps the desktop's log, so it has to be created after desktop_.
    log_ = std::make_unique<TeeLog>(desktop_->log(), options_.verbose);
    defaultsStore_ = std::make_unique<FileDefaultsStore>(options_.state.preferences());
    ui_ = std::make_unique<Ui>(*this);

    // The platform's log is the tee, so everything the app logs also reaches the desktop's log.
    Platform platform{desktop_->accessibility(),
                      desktop_->windowServer(),
                      desktop_->workspace(),
                      desktop_->eventTap(),
                      loop_,
                      processes_,
                      desktop_->screens(),
                      desktop_->pointer(),
                      desktop_->keyboardLayout(),
                      *log_,
                      desktop_->ownWindows()};
    AppEnvironment environment{platform, panelWindow_, *defaultsStore_, *ui_, updates_, signals_};
    environment.journal = options_.state.journal();
    environment.logFolder = options_.state.logs();
    environment.arguments = options_.arguments;
    // Exits requested through the environment only stop the event loop and record the status; the
    // process itself keeps running.
    environment.exitProcess = [this](int status) { quit(status); };
    delegate_ = AppDelegate::create(std::move(environment));
}

SimSession::~SimSession() {
    // Reset in the body, so the delegate is destroyed while the desktop, the log and the other
    // members it refers to still exist.
    delegate_.reset();
}

// The activation policy is set first, then the two launch callbacks in their usual order.
void SimSession::start() {
    ui_->setActivationPolicy(ActivationPolicy::accessory);
    delegate_->applicationWillFinishLaunching();
    delegate_->applicationDidFinishLaunching();
}

void SimSession::quit(int status) {
    // The first status wins; later calls only stop the loop again.
    if (!exitStatus_) exitStatus_ = status;
    loop_.stop();
}

int SimSession::runScript(std::vector<ScriptCommand> commands) {
    commands_ = std::move(commands);
    // The first command runs from inside the loop, and each command schedules the next; run()
    // returns only once quit stops the loop.
    loop_.async([this] { runFrom(0); });
    loop_.run();
    // A loop that ended without quit gives 0.
    return exitStatus_.value_or(0);
}

int SimSession::serve() {
    // Two apps, each with one focused window, give the served session something to switch between.
    desktop_->launch("Safari").window("GitHub").focus();
    desktop_->launch("Mail").window("Inbox").focus();
    out_ << "serving " << processes_.ownPid() << std::endl;
    loop_.run();
    return exitStatus_.value_or(0);
}

void SimSession::runFrom(std::size_t index) {
    // Once a status is recorded, commands still queued do nothing.
    if (exitStatus_) return;
    if (index >= commands_.size()) {
        // After the last command the app terminates through its own menu action, as a person would
        // quit it.
        delegate_->perform(MenuAction::terminate);
        return;
    }
    const ScriptCommand& command = commands_[index];
    // Each command waits stepPause before the next one; "wait 0.3" replaces that pause with 0.3
    // seconds.
    Seconds pause = stepPause;
    if (command.verb == "wait") {
        const auto seconds = number(command.words[0]);
        // Accepts 0 to 3600 seconds.
        if (!seconds || *seconds < 0 || *seconds > 3600) {
            std::cerr << "trevlin-sim: line " << command.line << ": not a number of seconds"
                      << std::endl;
            // A bad command ends the session with status 1, after the same will-terminate notice a
            // normal quit gives.
            delegate_->applicationWillTerminate();
            quit(1);
            return;
        }
        pause = *seconds;
    } else if (auto error = execute(command)) {
        std::cerr << "trevlin-sim: line " << command.line << ": " << *error << std::endl;
        delegate_->applicationWillTerminate();
        quit(1);
        return;
    }
    // The index is captured by value, so the next step knows its position without any shared
    // cursor.
    loop_.asyncAfter(pause, [this, index] { runFrom(index + 1); });
}

std::optional<sim::SimApp> SimSession::app(const std::string& name) {
    return desktop_->find(name);
}

std::optional<sim::SimWindow> SimSession::window(const ScriptCommand& command) {
    auto owner = app(command.words[0]);
    if (!owner) return std::nullopt;
    // The first word names the app; the remaining words, joined with single spaces, are the window
    // title.
    return owner->windowTitled(command.rest(1));
}

std::optional<std::string> SimSession::execute(const ScriptCommand& command) {
    const std::string& verb = command.verb;
    const auto& words = command.words;
    if (verb == "echo") {
        // "echo" without words prints an empty line.
        out_ << command.rest(0) << std::endl;
    } else if (verb == "launch") {
        desktop_->launch(words[0]);
    } else if (verb == "window") {
        auto owner = app(words[0]);
        if (!owner) return "no running app named '" + words[0] + "'";
        // Opens a window with the rest of the words as its title and brings it to the front.
        owner->window(command.rest(1)).focus();
    } else if (verb == "focus" || verb == "minimize" || verb == "close") {
        auto w = window(command);
        if (!w) return "no window '" + command.rest(1) + "' of '" + words[0] + "'";
        // The verb is exactly one of the three, so exactly one action runs.
        if (verb == "focus") w->focus();
        if (verb == "minimize") w->minimize();
        if (verb == "close") w->close();
    } else if (verb == "hide" || verb == "unhide" || verb == "activate" || verb == "quit") {
        auto owner = app(words[0]);
        if (!owner) return "no running app named '" + words[0] + "'";
        if (verb == "hide") owner->hide();
        if (verb == "unhide") owner->unhide();
        if (verb == "activate") owner->activate();
        if (verb == "quit") owner->quit();
    } else if (verb == "space") {
        const auto space = number(words[0]);
        // Numbers below 1 are rejected; the cast truncates a fraction, so "2.7" shows Space 2.
        if (!space || *space < 1) return "not a Space number";
        desktop_->switchToSpace(static_cast<SpaceId>(*space));
    } else if (verb == "hold" || verb == "release") {
        const auto key = modifierNamed(words[0]);
        if (!key) return "unknown modifier key '" + words[0] + "'";
        if (verb == "hold")
            desktop_->hold(*key);
        else
            desktop_->release(*key);
    } else if (verb == "press") {
        const auto key = keyNamed(words[0]);
        if (!key) return "unknown key '" + words[0] + "'";
        desktop_->press(*key);
    } else if (verb == "type") {
        // The words are typed joined by single spaces; a quoted word keeps its own spaces.
        desktop_->type(command.rest(0));
    } else if (verb == "print") {
        // Names are checked here, before print is called, so an unknown one becomes a script error
        // instead of printing nothing.
        static const std::vector<std::string> known{"panel", "front",   "hotkeys", "status",
                                                    "menu",  "journal", "log"};
        if (std::find(known.begin(), known.end(), words[0]) == known.end())
            return "nothing called '" + words[0] + "' to print";
        print(words[0]);
    } else if (verb == "menu") {
        static const std::map<std::string, MenuAction, std::less<>> actions{
            {"about", MenuAction::showAbout},        {"updates", MenuAction::checkForUpdates},
            {"report", MenuAction::showReportIssue}, {"preferences", MenuAction::showPreferences},
            {"pause", MenuAction::togglePause},      {"quit", MenuAction::terminate},
        };
        const auto action = actions.find(words[0]);
        if (action == actions.end()) return "no menu item '" + words[0] + "'";
        delegate_->perform(action->second);
    } else if (verb == "set") {
        // Only Boolean preferences can be written; the key is passed as given.
        if (words[1] != "true" && words[1] != "false") return "only true or false can be set";
        delegate_->defaults().write(words[0], PropertyValue(words[1] == "true"));
    } else if (verb == "trust") {
        if (words[0] != "yes" && words[0] != "no") return "trust takes yes or no";
        desktop_->setTrusted(words[0] == "yes");
    } else if (verb == "disable-tap") {
        if (words[0] == "timeout")
            desktop_->disableTapByTimeout();
        else if (words[0] == "input")
            desktop_->disableTapByUserInput();
        else
            return "disable-tap takes timeout or input";
    } else if (verb == "reopen") {
        delegate_->applicationShouldHandleReopen(false);
    }
    return std::nullopt;
}

void SimSession::print(const std::string& what) {
    if (what == "panel") {
        // A hidden panel prints one line and no rows.
        if (!panelWindow_.visible()) {
            out_ << "panel: hidden" << std::endl;
            return;
        }
        PanelModel& model = delegate_->controller().model();
        out_ << "panel:";
        // The search text is shown only when the query is not empty.
        if (!model.query().empty()) out_ << " search \"" << model.query() << "\"";
        out_ << std::endl;
        const auto& items = model.items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            // The selection is compared as an int; a negative selection marks no row.
            const bool selected = static_cast<int>(i) == model.selection();
            out_ << (selected ? "  > " : "    ") << rowText(items[i]) << std::endl;
        }
    } else if (what == "front") {
        // The key window is preferred, then a frontmost app without one, then nothing.
        if (auto key = desktop_->keyWindow()) {
            out_ << "front: " << key->app().name() << " \u2014 " << key->title() << std::endl;
        } else if (auto front = desktop_->frontmost()) {
            out_ << "front: " << front->name() << " (no window)" << std::endl;
        } else {
            out_ << "front: nothing" << std::endl;
        }
    } else if (what == "hotkeys") {
        out_ << "system Command-Tab: " << onOff(desktop_->isHotKeyEnabled(1))
             << ", Command-Shift-Tab: " << onOff(desktop_->isHotKeyEnabled(2))
             << ", Command-key-above-Tab: " << onOff(desktop_->isHotKeyEnabled(6)) << std::endl;
    } else if (what == "status") {
        const TapStatus& status = delegate_->state().status();
        out_ << "keyboard tap: " << describe(status);
        // The short message is appended only when the status has one.
        if (auto message = tapStatusTexts(status).shortMessage) out_ << " (" << *message << ")";
        out_ << std::endl;
    } else if (what == "menu") {
        StatusItem* item = delegate_->statusItem();
        if (!item) {
            out_ << "menu-bar item: not shown" << std::endl;
            return;
        }
        out_ << "menu-bar item: " << item->imageDescription()
             << (item->alert() == MenuBarAlert::normal ? "" : " [warning icon]") << std::endl;
        for (const MenuItem& entry : item->menu().items) {
            // Hidden entries are left out, separators print as dashes, and checked entries get a
            // check mark.
            if (entry.isHidden) continue;
            if (entry.isSeparator) {
                out_ << "  ----" << std::endl;
                continue;
            }
            out_ << "  " << (entry.isChecked ? "\u2713 " : "  ") << entry.title;
            if (entry.keyEquivalent)
                out_ << "  (Command-" << (entry.keyEquivalent->shift ? "Shift-" : "")
                     << entry.keyEquivalent->key << ")";
            out_ << std::endl;
        }
    } else if (what == "journal") {
        // The journal is read from the state folder; no keys prints "none", and otherwise its
        // owner is compared with this process's pid.
        const HotKeyJournal::Entry entry = options_.state.journal().read();
        if (entry.keys.empty()) {
            out_ << "journal: none" << std::endl;
            return;
        }
        out_ << "journal: keys";
        for (auto key : entry.keys)
            out_ << ' ' << key;
        out_ << (entry.ownerPID == processes_.ownPid() ? ", held by this process"
                                                       : ", held by another process")
             << std::endl;
    } else if (what == "log") {
        // Every desktop log line so far, each with a "log: " prefix.
        for (const std::string& line : desktop_->logLines())
            out_ << "log: " << line << std::endl;
    }
}

} // namespace trevlin::simtool
