// A real X server (Xvfb with openbox) under Trevlin's switcher, with the X11 keyboard as its
// event tap and keyboard layout. The windows come from the simulated desktop (running on the
// same real-time queue), so a test sees what the switcher opened and switched to; the keys are
// real X key events, typed with XTEST, and a window of the test's own holds the input focus and
// records every key it receives.
#pragma once

#include "platform/RunLoopQueue.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimPanelWindow.h"
#include "platform/x11/keyboard/X11Keyboard.h"
#include "support/TestDesktop.h"
#include "switcher/SwitcherController.h"
#include "tracking/WindowTracker.h"
#include "trevlin/MemoryDefaults.h"
#include "trevlin/SettingKeys.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace trevlin::testing {

// X keycodes of the default (U.S., evdev) keymap of Xvfb.
namespace xkey {
inline constexpr std::uint8_t escape = 9, tab = 23, leftAlt = 64, rightAlt = 108, leftShift = 50,
                              leftControl = 37, leftSuper = 133, space = 65, grave = 49, a = 38,
                              seven = 16, capsLock = 66, numLock = 77, bracketLeft = 34,
                              returnKey = 36;
}

/// The window that has the input focus: records the keys it receives.
class FocusedWindow {
public:
    struct Key {
        bool press;
        std::uint8_t keycode;
        std::uint16_t state;
    };

    explicit FocusedWindow(const std::string& display) {
        c_ = xcb_connect(display.c_str(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const std::uint32_t values[] = {XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                        XCB_EVENT_MASK_FOCUS_CHANGE};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                          values);
        xcb_map_window(c_, window_);
        xcb_flush(c_);
        // The window manager maps it; then it takes the focus.
        for (int i = 0; i < 100 && !focus(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~FocusedWindow() { xcb_disconnect(c_); }

    bool focus() {
        auto cookie = xcb_set_input_focus_checked(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window_,
                                                  XCB_CURRENT_TIME);
        xcb_generic_error_t* error = xcb_request_check(c_, cookie);
        std::free(error);
        auto* reply = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        const bool ours = reply && reply->focus == window_;
        std::free(reply);
        return ours;
    }

    /// Everything received so far (kept).
    const std::vector<Key>& keys() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            const std::uint8_t type = e->response_type & 0x7f;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
                keys_.push_back({type == XCB_KEY_PRESS, k->detail, k->state});
            }
            std::free(e);
        }
        return keys_;
    }
    bool pressed(std::uint8_t keycode) {
        for (const Key& k : keys())
            if (k.press && k.keycode == keycode) return true;
        return false;
    }
    std::optional<Key> lastPress(std::uint8_t keycode) {
        std::optional<Key> found;
        for (const Key& k : keys())
            if (k.press && k.keycode == keycode) found = k;
        return found;
    }
    void clear() {
        keys();
        keys_.clear();
    }

private:
    xcb_connection_t* c_;
    xcb_window_t window_;
    std::vector<Key> keys_;
};

/// Types with XTEST, as a person at the keyboard would.
class Typist {
public:
    explicit Typist(const std::string& display) { c_ = xcb_connect(display.c_str(), nullptr); }
    ~Typist() { xcb_disconnect(c_); }
    Typist& down(std::uint8_t keycode) { return fake(XCB_KEY_PRESS, keycode); }
    Typist& up(std::uint8_t keycode) { return fake(XCB_KEY_RELEASE, keycode); }
    Typist& tap(std::uint8_t keycode) { return down(keycode).up(keycode); }
    /// Waits until the server has taken everything sent so far.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

private:
    Typist& fake(std::uint8_t type, std::uint8_t keycode) {
        xcb_test_fake_input(c_, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c_);
        return *this;
    }
    xcb_connection_t* c_;
};

/// The sim's window server with the system hotkeys going to the X11 keyboard (the window
/// manager's bindings).
class HotKeysOnX11 final : public WindowServer {
public:
    HotKeysOnX11(WindowServer& inner, x11::HotKeyControl& hotKeys)
        : inner_(inner), hotKeys_(hotKeys) {}
    std::optional<std::vector<WindowListEntry>> windowList() override { return inner_.windowList(); }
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
        return hotKeys_.setSymbolicHotKeyEnabled(hotkey, enabled);
    }
    std::optional<bool> isSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey) override {
        return hotKeys_.isSymbolicHotKeyEnabled(hotkey);
    }
    bool isSecureInputEnabled() override { return hotKeys_.isSecureInputEnabled(); }
    std::optional<Pid> secureInputHolder() override { return hotKeys_.secureInputHolder(); }

private:
    WindowServer& inner_;
    x11::HotKeyControl& hotKeys_;
};

/// Collects log lines.
class LinesLog final : public Log {
public:
    void write(std::string_view line) override { lines.emplace_back(line); }
    bool logged(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    std::vector<std::string> lines;
};

class KeyboardDesktop {
public:
    /// Null (and `error` set) when no X server could be started.
    static std::unique_ptr<KeyboardDesktop> start(std::string& error) {
        auto d = std::unique_ptr<KeyboardDesktop>(new KeyboardDesktop);
        d->x = TestDesktop::start();
        if (!d->x) {
            error = TestDesktop::lastError();
            return nullptr;
        }
        sim::SimOptions options;
        options.queue = &d->queue;
        d->desktop = std::make_unique<sim::SimDesktop>(options);
        x11::X11Keyboard::Options k;
        k.display = d->x->display();
        k.journalFolder = d->journalFolder();
        k.configHome = d->x->home() / ".config";
        d->keyboard = x11::X11Keyboard::open(d->queue, d->log, k);
        if (!d->keyboard) {
            error = "the X11 keyboard could not open " + d->x->display();
            return nullptr;
        }
        d->focused = std::make_unique<FocusedWindow>(d->x->display());
        d->typist = std::make_unique<Typist>(d->x->display());
        return d;
    }

    std::filesystem::path journalFolder() const { return x->home() / ".local/share/Trevlin"; }

    /// Two apps with a window each (Mail in front), the tracker and the controller with its tap.
    void startSwitcher() {
        auto notes = desktop->launch("Notes");
        notes.window("Note").focus();
        auto mail = desktop->launch("Mail");
        mail.window("Inbox").focus();
        server = std::make_unique<HotKeysOnX11>(desktop->windowServer(), *keyboard);
        const Platform p = desktop->platform();
        platform = std::make_unique<Platform>(Platform{p.accessibility, *server, p.workspace,
                                                       *keyboard, queue, p.processes, p.screens,
                                                       p.pointer, *keyboard, log, p.ownWindows});
        tracker = WindowTracker::create(*platform, defaults, std::nullopt);
        tracker->start();
        pump(0.05);
        controller =
            SwitcherController::create(*platform, panelWindow, tracker, defaults,
                                       HotKeyJournal(journalFolder() / "disabled-hotkeys.json"));
        controller->onSwitch = [this] { ++switches; };
        started = controller->startTap();
        pump(0.05);
    }

    /// Runs the main queue for a while (the router answers there).
    void pump(double seconds) { queue.runFor(seconds); }
    /// Types, then runs the main queue until the keys have been through.
    void type(const std::function<void(Typist&)>& keys, double seconds = 0.3) {
        keys(*typist);
        typist->sync();
        pump(seconds);
    }

    std::string keyWindowTitle() {
        auto key = desktop->keyWindow();
        return key ? key->title() : "<none>";
    }

    std::unique_ptr<TestDesktop> x;
    RunLoopQueue queue;
    LinesLog log;
    std::unique_ptr<sim::SimDesktop> desktop;
    std::unique_ptr<x11::X11Keyboard> keyboard;
    std::unique_ptr<FocusedWindow> focused;
    std::unique_ptr<Typist> typist;
    std::unique_ptr<HotKeysOnX11> server;
    std::unique_ptr<Platform> platform;
    sim::SimPanelWindow panelWindow;
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<WindowTracker> tracker;
    std::shared_ptr<SwitcherController> controller;
    bool started = false;
    int switches = 0;

    ~KeyboardDesktop() {
        // The controller gives the window manager its bindings back before the server goes.
        if (controller) controller->stopTap();
        controller.reset();
        tracker.reset();
        keyboard.reset();
    }

private:
    KeyboardDesktop() = default;
};

} // namespace trevlin::testing
