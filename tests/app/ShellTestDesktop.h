// A simulated desktop with the whole application on it: the delegate built from the desktop's
// ports, a preferences store in memory, the hotkey journal in a scratch folder, and recording
// stand-ins for the toolkit, the update checker and signal delivery. Every step that leaves a
// trace outside the delegate (menus, preference writes, hotkey changes, taps, signal sources,
// windows, the update checker) is written to one `trace`, so tests can check the order.
#pragma once

#include "SwitcherTestDesktop.h"
#include "shell/AppDelegate.h"
#include "trevlin/MemoryDefaults.h"

#include <csignal>
#include <map>
#include <string>
#include <vector>

namespace trevlin::testing {

using Trace = std::vector<std::string>;

/// The desktop's window server, with the hotkey switches traced.
class TracingWindowServer final : public WindowServer {
public:
    TracingWindowServer(WindowServer& inner, Trace& trace) : inner_(inner), trace_(trace) {}
    std::optional<std::vector<WindowListEntry>> windowList() override {
        return inner_.windowList();
    }
    std::vector<DisplaySpaces> displaySpaces() override { return inner_.displaySpaces(); }
    std::vector<SpaceId> spacesOfWindow(WindowNumber w) override {
        return inner_.spacesOfWindow(w);
    }
    std::optional<WindowNumber> windowNumber(Element w) override { return inner_.windowNumber(w); }
    bool makeFrontmost(Pid pid, WindowNumber w) override { return inner_.makeFrontmost(pid, w); }
    bool postEventRecord(Pid pid, const EventRecord& r) override {
        return inner_.postEventRecord(pid, r);
    }
    bool setSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey, bool enabled) override {
        trace_.push_back("hotkey " + std::to_string(hotkey) + (enabled ? " on" : " off"));
        return inner_.setSymbolicHotKeyEnabled(hotkey, enabled);
    }
    std::optional<bool> isSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey) override {
        return inner_.isSymbolicHotKeyEnabled(hotkey);
    }
    bool isSecureInputEnabled() override { return inner_.isSecureInputEnabled(); }
    std::optional<Pid> secureInputHolder() override { return inner_.secureInputHolder(); }

private:
    WindowServer& inner_;
    Trace& trace_;
};

/// The desktop's event tap, with creation traced.
class TracingEventTap final : public EventTap {
public:
    TracingEventTap(EventTap& inner, Trace& trace) : inner_(inner), trace_(trace) {}
    std::optional<Id> create(TapCallback callback) override {
        auto id = inner_.create(std::move(callback));
        trace_.push_back(id ? "tap created" : "tap refused");
        return id;
    }
    void enable(Id tap, bool enabled) override { inner_.enable(tap, enabled); }
    bool isEnabled(Id tap) override { return inner_.isEnabled(tap); }
    void invalidate(Id tap) override {
        trace_.push_back("tap removed");
        inner_.invalidate(tap);
    }
    std::vector<RefusedChord> setIdleChords(Id tap, const std::vector<TapChord>& chords) override {
        return inner_.setIdleChords(tap, chords);
    }
    void setCapturing(Id tap, bool capturing) override { inner_.setCapturing(tap, capturing); }

private:
    EventTap& inner_;
    Trace& trace_;
};

class RecordingUi final : public ApplicationUi {
public:
    explicit RecordingUi(sim::SimDesktop& desktop, Trace& trace)
        : desktop_(desktop), trace_(trace) {}
    std::optional<LaunchEvent> currentLaunchEvent() override { return launchEvent; }
    void installMainMenu(const Menu& menu) override {
        mainMenu = menu;
        trace_.push_back("main menu");
    }
    void installStatusItem(StatusItem&) override { trace_.push_back("status item installed"); }
    void removeStatusItem() override { trace_.push_back("status item removed"); }
    void showAboutPanel() override { trace_.push_back("about panel"); }
    std::optional<WindowNumber> createWindow(const WindowRequest& request) override {
        trace_.push_back("window " + request.title);
        sim::WindowOptions options;
        options.inBackground = true;
        return desktop_.own().window(request.title, options).number();
    }
    void terminate() override { trace_.push_back("terminate"); }

    std::optional<LaunchEvent> launchEvent; // none: an unknown launch
    std::optional<Menu> mainMenu;

private:
    sim::SimDesktop& desktop_;
    Trace& trace_;
};

class RecordingUpdates final : public UpdateChecking {
public:
    explicit RecordingUpdates(Trace& trace) : trace_(trace) {}
    void start() override { trace_.push_back("updates start"); }
    void check(bool manual) override { trace_.push_back(manual ? "updates check" : "auto check"); }
    void stop() override { trace_.push_back("updates stop"); }

private:
    Trace& trace_;
};

/// Signal sources that a test fires by hand, as the event loop would on arrival.
class ManualSignals final : public SignalSources {
public:
    explicit ManualSignals(Trace& trace) : trace_(trace) {}
    bool watch(int signal, std::function<void()> handler) override {
        trace_.push_back("signal " + std::to_string(signal));
        handlers[signal] = std::move(handler);
        return true;
    }
    void fire(int signal) {
        auto found = handlers.find(signal);
        ASSERT_NE(found, handlers.end()) << "signal " << signal << " is not watched";
        found->second();
    }
    std::map<int, std::function<void()>> handlers;

private:
    Trace& trace_;
};

class ShellDesktop {
public:
    explicit ShellDesktop(sim::SimOptions options = {})
        : desktop(std::move(options)), windowServer(desktop.windowServer(), trace),
          eventTap(desktop.eventTap(), trace), ui(desktop, trace), updates(trace), signals(trace) {}

    Platform platform() {
        Platform p = desktop.platform();
        return Platform{p.accessibility,  windowServer, p.workspace, eventTap,
                        p.mainQueue,      p.processes,  p.screens,   p.pointer,
                        p.keyboardLayout, p.log,        p.ownWindows};
    }

    std::filesystem::path journalPath() const {
        return folder.path() / "Trevlin" / "disabled-hotkeys.json";
    }
    HotKeyJournal journal() const { return HotKeyJournal(journalPath()); }

    /// The delegate, created (not launched) with `arguments` on its command line.
    AppDelegate& create(std::vector<std::string> arguments = {}) {
        AppEnvironment environment{platform(), panelWindow, *preferences, ui, updates, signals};
        environment.journal = journal();
        environment.arguments = std::move(arguments);
        environment.exitProcess = [this](int status) {
            trace.push_back("exit " + std::to_string(status));
            exits.push_back(status);
        };
        delegate = AppDelegate::create(std::move(environment));
        return *delegate;
    }

    /// Creates the delegate unless done, runs both launch callbacks and delivers what they
    /// queued.
    AppDelegate& launch(std::vector<std::string> arguments = {}) {
        if (!delegate) create(std::move(arguments));
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
        desktop.settle();
        return *delegate;
    }

    std::shared_ptr<MemoryDefaults> domain() { return store.memoryDomain("app.trevlin.mac"); }

    /// Which of the system hotkeys 1, 2 and 6 are off, e.g. "1 2".
    std::string disabledHotKeys() {
        std::string text;
        for (int key : {1, 2, 6}) {
            if (desktop.isHotKeyEnabled(key) == false) {
                if (!text.empty()) text += ' ';
                text += std::to_string(key);
            }
        }
        return text;
    }

    bool logged(const std::string& line) {
        const auto& lines = desktop.logLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    /// Command-Tab pressed and released: true when the system's own switcher reacted.
    bool systemTakesCommandTab() {
        const int before = desktop.systemSwitcherActivations();
        desktop.hold(ModifierKey::leftCommand).press(keys::tab).release(ModifierKey::leftCommand);
        desktop.settle();
        return desktop.systemSwitcherActivations() > before;
    }

    ScratchFolder folder;
    Trace trace;
    sim::SimDesktop desktop;
    TracingWindowServer windowServer;
    TracingEventTap eventTap;
    sim::SimPanelWindow panelWindow;
    MemoryDefaultsStore store;
    /// The preferences the delegate is given: `store` unless a test points it elsewhere.
    DefaultsStore* preferences = &store;
    RecordingUi ui;
    RecordingUpdates updates;
    ManualSignals signals;
    std::vector<int> exits;
    std::shared_ptr<AppDelegate> delegate;
};

} // namespace trevlin::testing
