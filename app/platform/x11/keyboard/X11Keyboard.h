// The keyboard of a real X11 desktop, as one object the program constructs:
//   - EventTap: keys taken with grabs on a connection of its own, served by an input thread;
//   - KeyboardLayout: what keys type on the user's layout (xkbcommon, the group in use);
//   - HotKeyControl: the window manager's own Alt-Tab bindings and the X11 Secure Input.
//
// How keys reach the router:
//   - While idle, synchronous passive grabs on exactly the idle chords (with every Lock/NumLock
//     variant). The keyboard freezes on a grabbed press until the router's verdict arrives: the
//     input thread posts the key to the main queue and waits at most `verdictDeadline` (0.25 s);
//     swallow consumes the key (AllowEvents async), pass replays it to the window the user is in
//     (AllowEvents ReplayKeyboard). A missed deadline passes the key, drops an active grab and
//     reports "disabled by timeout" through the tap's callback, as the original platform does; a
//     disabled tap passes every key at once until it is enabled again. The keyboard never
//     freezes for longer than the deadline, however busy the main thread is.
//   - While capturing (a switcher, search or recording open), an active keyboard grab: every key
//     goes to the router; key-downs it passes are typed into the window the user is in (XTEST)
//     once the grab ends. Should the main thread stop answering, the grab is dropped after the
//     deadline and the unanswered keys are typed at once.
//   - Modifier presses and releases come from XI2 raw events of the master keyboard, which arrive
//     even while another client grabs the keyboard. They become flags-changed events with the
//     left/right device bits. Right after an active grab is taken, and every 0.1 s while it is
//     held, the keyboard state is read (QueryKeymap): a modifier released before the grab began,
//     or a release that never arrived, is reported as a flags-changed event, so an open switcher
//     commits and never stays open.
//
// Typed text: while capturing, each key-down the router handles goes through the compose table
// of the user's locale, and `text` asked for that key meanwhile answers what it typed (dead
// keys and the Compose key give the composed character, nothing mid-sequence).
//
// The panic chord, Control-Alt-Shift-Escape, is checked on the input thread before anything
// else, from the raw events, so it works when the main thread hangs: every grab goes, the window
// manager's bindings are put back, and `onPanic` is posted to the main queue (the program pauses
// Trevlin there); keys posted before the chord are dropped unrouted, so an open switcher is
// closed by the pause, never committed. Until the application next asks for no idle chords (which pausing does), the
// keyboard takes no grab at all.
//
// Wiring (the program): `X11Keyboard::open(queue, log, options)`; pass it as the Platform's
// `eventTap` and `keyboardLayout`, give it to the X11 WindowServer as its HotKeyControl, and set
// `onPanic` to pause the application (AppDelegate: togglePause when not paused). The watchdog and
// "--restore-shortcuts" only need `WmBindings` (app/platform/x11/wm), with the journal's folder.
#pragma once

#include "platform/EventTap.h"
#include "platform/KeyboardLayout.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/x11/HotKeyControl.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace trevlin::x11 {

class X11Keyboard final : public EventTap, public KeyboardLayout, public HotKeyControl {
public:
    struct Options {
        /// The display to open; empty: $DISPLAY.
        std::string display;
        /// The hotkey journal's folder, where the window manager's removed bindings are recorded;
        /// without one they are never removed.
        std::optional<std::filesystem::path> journalFolder;
        /// $XDG_CONFIG_HOME (default ~/.config), for a user copy of a system-wide rc file.
        std::filesystem::path configHome;
        /// How long a grabbed key waits for the router before it passes.
        double verdictDeadline = 0.25;
    };

    /// Connects and starts the input thread. Null when the display cannot be opened or lacks
    /// XKB, XInput 2.2 or XTEST.
    static std::unique_ptr<X11Keyboard> open(MainQueue& queue, Log& log, Options options);
    ~X11Keyboard() override;
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    /// Called on the main queue after the panic chord.
    std::function<void()> onPanic = [] {};

    // EventTap. One tap at a time.
    std::optional<Id> create(TapCallback callback) override;
    void enable(Id tap, bool enabled) override;
    bool isEnabled(Id tap) override;
    void invalidate(Id tap) override;
    std::vector<RefusedChord> setIdleChords(Id tap, const std::vector<TapChord>& chords) override;
    void setCapturing(Id tap, bool capturing) override;

    // KeyboardLayout.
    std::optional<std::string> text(VirtualKeyCode keyCode, bool shift) override;
    /// From the session's environment: XMODIFIERS "@im=NAME", else GTK_IM_MODULE or
    /// QT_IM_MODULE naming ibus or fcitx.
    std::optional<std::string> inputMethodFramework() override;

    // HotKeyControl: the window manager's bindings; Secure Input is another client's keyboard
    // grab (a password prompt, a screen locker) that refused the keyboard to the switcher or
    // Fast Search opening now. X11 does not name its holder.
    bool setSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey, bool enabled) override;
    std::optional<bool> isSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey) override;
    bool isSecureInputEnabled() override;
    std::optional<Pid> secureInputHolder() override;

    struct State;

private:
    explicit X11Keyboard(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

} // namespace trevlin::x11
