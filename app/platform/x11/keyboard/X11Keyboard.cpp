// The X11 keyboard: grabs, the input thread, verdicts with a deadline, replays, the panic chord.
#include "platform/x11/keyboard/X11Keyboard.h"

#include "platform/x11/keyboard/ModifierRoles.h"
#include "platform/x11/keyboard/PositionalKeys.h"
#include "platform/x11/keyboard/XkbLayout.h"
#include "platform/x11/wm/WmBindings.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
// xkb.h names a member "explicit", a C++ keyword.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace trevlin::x11 {

namespace {

using Clock = std::chrono::steady_clock;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

// Lock and NumLock change nothing about a chord, so every grab comes in these variants.
std::vector<std::uint16_t> lockVariants(std::uint16_t numLockMask) {
    std::vector<std::uint16_t> variants{0, XCB_MOD_MASK_LOCK};
    if (numLockMask) {
        variants.push_back(numLockMask);
        variants.push_back(static_cast<std::uint16_t>(numLockMask | XCB_MOD_MASK_LOCK));
    }
    return variants;
}

struct Grab {
    std::uint8_t keycode;
    std::uint16_t modifiers;
};

// A key handed to the main queue and not yet answered.
struct Ticket {
    std::uint64_t number = 0;
    Clock::time_point posted;
    TapEvent event;
    std::uint8_t xKeycode = 0;
    bool sync = false; // the keyboard is frozen on it (a passive grab)
};

} // namespace

struct X11Keyboard::State : std::enable_shared_from_this<X11Keyboard::State> {
    MainQueue& queue;
    Log& log;
    Options options;
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    std::uint8_t xinputOpcode = 0;
    std::unique_ptr<XkbLayout> layout;
    std::unique_ptr<WmBindings> wm;
    int wake[2] = {-1, -1};
    std::thread thread;
    std::atomic<bool> stopping{false};

    std::mutex mutex;
    std::condition_variable answered;
    // The tap.
    TapCallback callback;
    Id tapId = 0;
    Id nextTap = 1;
    bool enabled = false;
    // Grabs.
    std::vector<TapChord> idleChords;
    std::vector<Grab> grabs;
    bool capturing = false;
    bool captureRefused = false;
    bool panicLatched = false;
    std::uint16_t altMask = XCB_MOD_MASK_1, superMask = XCB_MOD_MASK_4,
                  numLockMask = XCB_MOD_MASK_2;
    // Keys and modifiers.
    std::multiset<ModifierRole> held;
    std::set<std::uint8_t> rawDown;
    std::set<std::uint8_t> coreDown;
    std::uint64_t lastFlags = 0;
    std::uint64_t nextTicket = 1;
    std::map<std::uint64_t, Ticket> outstanding;
    std::map<std::uint64_t, TapVerdict> verdicts;
    std::vector<Ticket> toReplay;
    std::deque<std::pair<std::uint8_t, Clock::time_point>> expectedInjections;
    Clock::time_point lastReconfigure{};
    // How many times the panic chord was pressed: events posted before it are not delivered.
    std::uint64_t panics = 0;
    // The key-down being routed now (main thread only), with what it types.
    struct TypedKey {
        VirtualKeyCode keyCode;
        std::optional<std::string> text;
    };
    std::optional<TypedKey> typedNow;

    State(MainQueue& q, Log& l, Options o) : queue(q), log(l), options(std::move(o)) {}

    ~State() {
        if (c) xcb_disconnect(c);
        for (int fd : wake)
            if (fd >= 0) ::close(fd);
    }

    // --- Modifier state (mutex held) ---------------------------------------------------------

    void readModifierMasks() {
        auto reply = own(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
        if (!reply) return;
        const int perModifier = reply->keycodes_per_modifier;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
        std::uint16_t alt = 0, super = 0, numLock = 0;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                if (!code) continue;
                const std::uint32_t sym = layout->keysym(code);
                const auto bit = static_cast<std::uint16_t>(1u << modifier);
                if (sym == XKB_KEY_Alt_L || sym == XKB_KEY_Alt_R || sym == XKB_KEY_Meta_L ||
                    sym == XKB_KEY_Meta_R)
                    alt |= bit;
                else if (sym == XKB_KEY_Super_L || sym == XKB_KEY_Super_R)
                    super |= bit;
                else if (sym == XKB_KEY_Num_Lock)
                    numLock |= bit;
            }
        }
        // The usual places when the map says nothing (a bare server).
        altMask = alt ? alt : std::uint16_t{XCB_MOD_MASK_1};
        superMask = super ? super : std::uint16_t{XCB_MOD_MASK_4};
        numLockMask = numLock;
    }

    std::uint16_t maskOf(std::uint64_t flags) const {
        std::uint16_t mask = 0;
        if (flags & eventFlags::shift) mask |= XCB_MOD_MASK_SHIFT;
        if (flags & eventFlags::control) mask |= XCB_MOD_MASK_CONTROL;
        if (flags & eventFlags::command) mask |= altMask;
        if (flags & eventFlags::option) mask |= superMask;
        return mask;
    }

    // The flags of a core event's state, with the device bits of the modifier keys held.
    std::uint64_t flagsOfState(std::uint16_t state) const {
        const std::uint64_t device = ModifierRoles::flagsOf(held);
        std::uint64_t flags = 0;
        const auto family = [&](std::uint64_t mask, std::uint64_t bits) {
            flags |= mask | (device & bits);
        };
        if (state & XCB_MOD_MASK_SHIFT)
            family(eventFlags::shift, eventFlags::leftShiftDevice | eventFlags::rightShiftDevice);
        if (state & XCB_MOD_MASK_CONTROL)
            family(eventFlags::control,
                   eventFlags::leftControlDevice | eventFlags::rightControlDevice);
        if (state & altMask)
            family(eventFlags::command,
                   eventFlags::leftCommandDevice | eventFlags::rightCommandDevice);
        if (state & superMask)
            family(eventFlags::option,
                   eventFlags::leftOptionDevice | eventFlags::rightOptionDevice);
        return flags;
    }

    // The modifier keys physically down now, from the server's key map.
    std::multiset<ModifierRole> physicallyHeld() {
        std::multiset<ModifierRole> roles;
        auto reply = own(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
        if (!reply) return held;
        for (int code = 8; code < 256; ++code) {
            if (reply->keys[code / 8] & (1u << (code % 8))) {
                if (auto role = layout->role(static_cast<std::uint8_t>(code))) roles.insert(*role);
            }
        }
        return roles;
    }

    // --- Posting to the main queue ------------------------------------------------------------

    // Mutex held.
    void post(const TapEvent& event, std::optional<std::uint64_t> ticket = std::nullopt) {
        std::weak_ptr<State> weak = weak_from_this();
        const std::uint64_t era = panics;
        queue.async([weak, event, ticket, era] {
            if (auto self = weak.lock()) self->deliver(event, ticket, era);
        });
    }

    // On the main thread.
    void deliver(const TapEvent& event, std::optional<std::uint64_t> ticket, std::uint64_t era) {
        TapCallback route;
        bool typing = false;
        {
            std::lock_guard lock(mutex);
            // Keys from before the panic chord are dropped, so none of them acts (a release
            // of the switcher's modifier would commit a switch).
            if (era != panics) return;
            if (ticket && !outstanding.contains(*ticket)) return; // decided without us already
            route = callback;
            typing = capturing && event.type == TapEventType::keyDown;
        }
        // What the key types goes through the compose state: the router asks for it while it
        // handles this key, and gets the composed character (or nothing mid-sequence).
        if (typing)
            if (auto x = PositionalKeys::toXKeycode(event.keyCode))
                typedNow = TypedKey{event.keyCode,
                                    layout->type(*x, (event.flags & eventFlags::shift) != 0)};
        const TapVerdict verdict = route ? route(event) : TapVerdict::pass;
        typedNow.reset();
        if (!ticket) return;
        std::unique_lock lock(mutex);
        auto found = outstanding.find(*ticket);
        if (found == outstanding.end()) return;
        Ticket t = found->second;
        outstanding.erase(found);
        if (t.sync) {
            verdicts[*ticket] = verdict;
            answered.notify_all();
            return;
        }
        if (verdict == TapVerdict::pass && event.type == TapEventType::keyDown) {
            // Passed during the active grab: typed into the user's window once it ends.
            if (capturing) {
                toReplay.push_back(t);
            } else {
                lock.unlock();
                std::vector<Ticket> one{t};
                inject(one);
            }
        }
    }

    // Mutex held.
    void reportTimeout() {
        TapEvent report;
        report.type = TapEventType::tapDisabledByTimeout;
        // The modifiers held now: the router tells from them whether a release went by.
        report.flags = lastFlags;
        post(report);
    }

    // --- Grabs (mutex held) -----------------------------------------------------------------

    void ungrabIdle() {
        for (const Grab& g : grabs)
            xcb_ungrab_key(c, g.keycode, root, g.modifiers);
        grabs.clear();
        xcb_flush(c);
    }

    bool grabChord(const TapChord& chord) {
        const std::optional<std::uint8_t> keycode = PositionalKeys::toXKeycode(chord.keyCode);
        if (!keycode) return true; // no such key here: nothing to take, nothing refused
        const std::uint16_t base = maskOf(chord.modifierFlags);
        std::vector<Grab> taken;
        for (std::uint16_t variant : lockVariants(numLockMask)) {
            const auto modifiers = static_cast<std::uint16_t>(base | variant);
            xcb_void_cookie_t cookie = xcb_grab_key_checked(
                c, 0, root, modifiers, *keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC);
            if (auto error = own(xcb_request_check(c, cookie))) {
                for (const Grab& g : taken)
                    xcb_ungrab_key(c, g.keycode, root, g.modifiers);
                return false;
            }
            taken.push_back({*keycode, modifiers});
        }
        grabs.insert(grabs.end(), taken.begin(), taken.end());
        return true;
    }

    bool grabKeyboard() {
        auto reply =
            own(xcb_grab_keyboard_reply(c,
                                        xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                        nullptr));
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }

    void dropCapture() {
        capturing = false;
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_flush(c);
    }

    // --- Typing passed keys (XTEST) -----------------------------------------------------------

    void fake(std::uint8_t type, std::uint8_t keycode) {
        xcb_test_fake_input(c, type, keycode, XCB_CURRENT_TIME, root, 0, 0, 0);
    }

    // Types each key with its modifiers: the modifiers it had that are no longer held are
    // pressed around it. A key our own idle grab would take is expected, so it passes through.
    void inject(const std::vector<Ticket>& keys) {
        if (keys.empty()) return;
        std::lock_guard lock(mutex);
        const std::uint64_t heldNow = ModifierRoles::flagsOf(held);
        for (const Ticket& t : keys) {
            if (!t.xKeycode) continue;
            std::vector<std::uint8_t> extra;
            const auto need = [&](std::uint64_t flag, std::uint32_t keysym) {
                if ((t.event.flags & flag) && !(heldNow & flag))
                    if (std::uint8_t code = layout->keycodeOf(keysym)) extra.push_back(code);
            };
            need(eventFlags::shift, XKB_KEY_Shift_L);
            need(eventFlags::control, XKB_KEY_Control_L);
            need(eventFlags::command, XKB_KEY_Alt_L);
            need(eventFlags::option, XKB_KEY_Super_L);
            const TapChord chord{t.event.keyCode,
                                 t.event.flags & (eventFlags::command | eventFlags::option |
                                                  eventFlags::control | eventFlags::shift)};
            if (std::find(idleChords.begin(), idleChords.end(), chord) != idleChords.end())
                expectedInjections.emplace_back(t.xKeycode, Clock::now());
            for (std::uint8_t code : extra)
                fake(XCB_KEY_PRESS, code);
            fake(XCB_KEY_PRESS, t.xKeycode);
            fake(XCB_KEY_RELEASE, t.xKeycode);
            for (auto it = extra.rbegin(); it != extra.rend(); ++it)
                fake(XCB_KEY_RELEASE, *it);
        }
        xcb_flush(c);
    }

    // --- The input thread -----------------------------------------------------------------------

    void run() {
        const int fd = xcb_get_file_descriptor(c);
        while (!stopping) {
            std::array<pollfd, 2> fds{{{fd, POLLIN, 0}, {wake[0], POLLIN, 0}}};
            int timeout = 500;
            {
                std::lock_guard lock(mutex);
                if (capturing || !outstanding.empty()) timeout = 50;
            }
            ::poll(fds.data(), fds.size(), timeout);
            if (fds[1].revents & POLLIN) {
                std::array<char, 64> drain{};
                while (::read(wake[0], drain.data(), drain.size()) > 0) {
                }
            }
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                handle(event);
                std::free(event);
            }
            if (xcb_connection_has_error(c)) {
                std::lock_guard lock(mutex);
                enabled = false;
                break;
            }
            checkCapture();
        }
    }

    void handle(xcb_generic_event_t* event) {
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (ge->extension != xinputOpcode) return;
            if (ge->event_type == XCB_INPUT_RAW_KEY_PRESS ||
                ge->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
                auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event);
                rawKey(static_cast<std::uint8_t>(raw->detail),
                       ge->event_type == XCB_INPUT_RAW_KEY_PRESS);
            }
            return;
        }
        if (type == XCB_KEY_PRESS) return keyPress(reinterpret_cast<xcb_key_press_event_t*>(event));
        if (type == XCB_KEY_RELEASE) {
            auto* release = reinterpret_cast<xcb_key_release_event_t*>(event);
            TapEvent e;
            e.type = TapEventType::keyUp;
            e.keyCode = PositionalKeys::fromXKeycode(release->detail).value_or(0);
            std::lock_guard lock(mutex);
            coreDown.erase(release->detail);
            e.flags = flagsOfState(release->state);
            if (callback && enabled) post(e);
            return;
        }
        if (type == XCB_MAPPING_NOTIFY) {
            std::lock_guard lock(mutex);
            layout->reload();
            readModifierMasks();
            return;
        }
        if (layout && type == layout->firstEvent()) {
            auto* any = reinterpret_cast<xcb_xkb_state_notify_event_t*>(event);
            if (any->xkbType == XCB_XKB_STATE_NOTIFY) {
                layout->setGroup(any->group);
            } else if (any->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY ||
                       any->xkbType == XCB_XKB_MAP_NOTIFY) {
                std::lock_guard lock(mutex);
                layout->reload();
                readModifierMasks();
            }
        }
    }

    void rawKey(std::uint8_t keycode, bool press) {
        const std::optional<ModifierRole> role = layout->role(keycode);
        std::unique_lock lock(mutex);
        if (press) {
            rawDown.insert(keycode);
            // Before anything else, so it works whatever the main thread is doing.
            if (ModifierRoles::isPanicChord(held, layout->keysym(keycode))) {
                lock.unlock();
                panic();
                return;
            }
        } else {
            rawDown.erase(keycode);
        }
        if (!role) return;
        if (press) {
            held.insert(*role);
        } else if (auto it = held.find(*role); it != held.end()) {
            held.erase(it);
        }
        const std::uint64_t flags = ModifierRoles::flagsOf(held);
        if (flags == lastFlags) return;
        lastFlags = flags;
        if (!callback || !enabled || panicLatched) return;
        TapEvent e;
        e.type = TapEventType::flagsChanged;
        e.keyCode = PositionalKeys::fromXKeycode(keycode).value_or(0);
        e.flags = flags;
        post(e);
    }

    void allow(std::uint8_t mode) {
        xcb_allow_events(c, mode, XCB_CURRENT_TIME);
        xcb_flush(c);
    }

    void keyPress(xcb_key_press_event_t* press) {
        std::unique_lock lock(mutex);
        // A key we typed ourselves (a passed key) that our own idle grab caught: it goes on.
        while (!expectedInjections.empty() &&
               Clock::now() - expectedInjections.front().second > std::chrono::seconds(1))
            expectedInjections.pop_front();
        if (!expectedInjections.empty() && expectedInjections.front().first == press->detail) {
            expectedInjections.pop_front();
            allow(XCB_ALLOW_REPLAY_KEYBOARD);
            return;
        }
        TapEvent e;
        e.type = TapEventType::keyDown;
        e.keyCode = PositionalKeys::fromXKeycode(press->detail).value_or(0);
        e.flags = flagsOfState(press->state);
        // A second press without a release between is the key repeating.
        e.isAutoRepeat = !coreDown.insert(press->detail).second;
        Ticket t;
        t.event = e;
        t.xKeycode = press->detail;
        t.posted = Clock::now();

        if (capturing) {
            // Nothing is frozen under our own active grab (a passive grab that fired just as the
            // capture began is let go here as well); the verdict comes when it comes.
            allow(XCB_ALLOW_ASYNC_KEYBOARD);
            if (!callback || !enabled) return;
            t.number = nextTicket++;
            outstanding[t.number] = t;
            post(e, t.number);
            return;
        }
        if (!callback || !enabled || panicLatched || !e.keyCode) {
            allow(XCB_ALLOW_REPLAY_KEYBOARD);
            return;
        }
        t.number = nextTicket++;
        t.sync = true;
        outstanding[t.number] = t;
        post(e, t.number);
        const auto deadline =
            t.posted + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(options.verdictDeadline));
        const std::uint64_t number = t.number;
        answered.wait_until(lock, deadline, [&] { return verdicts.contains(number); });
        if (auto found = verdicts.find(number); found != verdicts.end()) {
            const TapVerdict verdict = found->second;
            verdicts.erase(found);
            allow(verdict == TapVerdict::swallow ? XCB_ALLOW_ASYNC_KEYBOARD
                                                 : XCB_ALLOW_REPLAY_KEYBOARD);
            return;
        }
        // The main thread did not answer in time: the key goes on, and the health monitor hears
        // of it as a tap disabled by timeout.
        outstanding.erase(number);
        allow(XCB_ALLOW_REPLAY_KEYBOARD);
        timedOut(lock);
    }

    // Mutex held.
    void timedOut(std::unique_lock<std::mutex>&) {
        enabled = false;
        if (capturing) dropCapture();
        reportTimeout();
    }

    // While capturing: a main thread that stopped answering loses the grab (its keys are typed
    // at once), and the keyboard state is compared with the modifiers last reported.
    void checkCapture() {
        std::vector<Ticket> late;
        std::multiset<ModifierRole> physical;
        bool compare = false;
        {
            std::unique_lock lock(mutex);
            const auto deadline = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(options.verdictDeadline));
            bool expired = false;
            for (const auto& [number, t] : outstanding)
                if (!t.sync && Clock::now() - t.posted > deadline) expired = true;
            if (expired) {
                for (auto it = outstanding.begin(); it != outstanding.end();) {
                    if (!it->second.sync && it->second.event.type == TapEventType::keyDown)
                        late.push_back(it->second);
                    it = it->second.sync ? std::next(it) : outstanding.erase(it);
                }
                late.insert(late.begin(), toReplay.begin(), toReplay.end());
                toReplay.clear();
                timedOut(lock);
            }
            compare = capturing && callback && enabled;
        }
        if (!late.empty()) inject(late);
        if (!compare) return;
        physical = physicallyHeld();
        std::lock_guard lock(mutex);
        const std::uint64_t flags = ModifierRoles::flagsOf(physical);
        if (flags == lastFlags || !capturing) return;
        // A release (or press) the raw events never told: believe the key map.
        held = physical;
        lastFlags = flags;
        TapEvent e;
        e.type = TapEventType::flagsChanged;
        e.flags = flags;
        post(e);
    }

    void panic() {
        {
            std::lock_guard lock(mutex);
            panicLatched = true;
            ++panics;
            dropCapture();
            toReplay.clear();
            for (auto& [number, t] : outstanding)
                if (t.sync) verdicts[number] = TapVerdict::pass;
            // Keys still waiting for the router are the user's panic, not theirs to type again.
            outstanding.clear();
            ungrabIdle();
            xcb_ungrab_key(c, XCB_GRAB_ANY, root, XCB_MOD_MASK_ANY);
            xcb_flush(c);
        }
        wm->restoreAll();
        log.write("Trevlin: panic chord pressed: the keyboard is released and Trevlin is paused");
        std::weak_ptr<State> weak = weak_from_this();
        queue.async([weak] {
            if (auto self = weak.lock()) self->panicked();
        });
    }

    std::function<void()> onPanic;
    void panicked() {
        if (onPanic) onPanic();
    }
};

// --- X11Keyboard
// ----------------------------------------------------------------------------------

std::unique_ptr<X11Keyboard> X11Keyboard::open(MainQueue& queue, Log& log, Options options) {
    auto state = std::make_shared<State>(queue, log, std::move(options));
    State& s = *state;
    s.c = xcb_connect(s.options.display.empty() ? nullptr : s.options.display.c_str(), nullptr);
    if (!s.c || xcb_connection_has_error(s.c)) return nullptr;
    s.root = xcb_setup_roots_iterator(xcb_get_setup(s.c)).data->root;

    s.layout = XkbLayout::load(s.c);
    if (!s.layout) return nullptr;

    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(s.c, &xcb_input_id);
    if (!xinput || !xinput->present) return nullptr;
    s.xinputOpcode = xinput->major_opcode;
    auto version =
        own(xcb_input_xi_query_version_reply(s.c, xcb_input_xi_query_version(s.c, 2, 2), nullptr));
    if (!version || (version->major_version < 2) ||
        (version->major_version == 2 && version->minor_version < 2))
        return nullptr;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(s.c, &xcb_test_id);
    if (!xtest || !xtest->present) return nullptr;

    // Raw key events of the master keyboard, seen whoever grabs the keyboard.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    xcb_input_xi_select_events(s.c, s.root, 1, &selection.head);
    // The layout group and keymap changes.
    const std::uint16_t xkbEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                    XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    xcb_xkb_select_events(s.c, XCB_XKB_ID_USE_CORE_KBD, xkbEvents, 0, xkbEvents, 0xff, 0xff,
                          nullptr);
    xcb_flush(s.c);
    s.readModifierMasks();
    s.held = s.physicallyHeld();
    s.lastFlags = ModifierRoles::flagsOf(s.held);

    s.wm = std::make_unique<WmBindings>(s.c, s.options.journalFolder, s.options.configHome);
    if (::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    s.thread = std::thread([&s] { s.run(); });
    return std::unique_ptr<X11Keyboard>(new X11Keyboard(std::move(state)));
}

X11Keyboard::X11Keyboard(std::shared_ptr<State> state) : state_(std::move(state)) {
    state_->onPanic = [this] { onPanic(); };
}

X11Keyboard::~X11Keyboard() {
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        s.callback = nullptr;
        s.ungrabIdle();
        s.dropCapture();
        // A key waiting for a verdict goes on.
        for (auto& [number, t] : s.outstanding)
            if (t.sync) s.verdicts[number] = TapVerdict::pass;
        s.answered.notify_all();
    }
    s.stopping = true;
    const char byte = 1;
    (void)::write(s.wake[1], &byte, 1);
    if (s.thread.joinable()) s.thread.join();
}

std::optional<EventTap::Id> X11Keyboard::create(TapCallback callback) {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.tapId || !callback || xcb_connection_has_error(s.c)) return std::nullopt;
    s.callback = std::move(callback);
    s.tapId = s.nextTap++;
    s.enabled = true;
    return s.tapId;
}

void X11Keyboard::enable(Id tap, bool enabled) {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (tap != s.tapId || !s.tapId) return;
    s.enabled = enabled;
    if (!enabled && s.capturing) s.dropCapture();
}

bool X11Keyboard::isEnabled(Id tap) {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    return tap == s.tapId && s.tapId && s.enabled && !xcb_connection_has_error(s.c);
}

void X11Keyboard::invalidate(Id tap) {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (tap != s.tapId || !s.tapId) return;
    s.tapId = 0;
    s.callback = nullptr;
    s.enabled = false;
    s.ungrabIdle();
    s.idleChords.clear();
    if (s.capturing) s.dropCapture();
    s.toReplay.clear();
    for (auto& [number, t] : s.outstanding)
        if (t.sync) s.verdicts[number] = TapVerdict::pass;
    s.outstanding.clear();
    s.answered.notify_all();
}

std::vector<RefusedChord> X11Keyboard::setIdleChords(Id tap, const std::vector<TapChord>& chords) {
    State& s = *state_;
    std::vector<TapChord> refusedChords;
    {
        std::lock_guard lock(s.mutex);
        if (tap != s.tapId || !s.tapId) return {};
        if (s.panicLatched) {
            // After the panic chord nothing is grabbed until the application has let go of
            // everything (it pauses).
            if (chords.empty()) s.panicLatched = false;
            return {};
        }
        s.ungrabIdle();
        s.idleChords = chords;
    }
    // A window manager told to let go of a chord a moment ago may still be reloading its
    // configuration, so a refusal is retried for a little while. The lock is not held between
    // attempts: the input thread keeps answering keys meanwhile.
    const auto start = Clock::now();
    const auto giveUp = start + std::chrono::milliseconds(3000);
    bool askedAgain = false;
    std::vector<TapChord> pending = chords;
    while (true) {
        {
            std::lock_guard lock(s.mutex);
            if (tap != s.tapId || s.idleChords != chords) return {};
            refusedChords.clear();
            for (const TapChord& chord : pending)
                if (!s.grabChord(chord)) refusedChords.push_back(chord);
            xcb_flush(s.c);
        }
        if (refusedChords.empty() || Clock::now() >= giveUp) break;
        // Still taken after a second: the window manager may have missed the request to reload
        // (openbox drops one that comes while it starts up); ask once more.
        if (!askedAgain && Clock::now() - start >= std::chrono::seconds(1)) {
            s.wm->reloadWindowManager();
            askedAgain = true;
        }
        pending = refusedChords;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::vector<RefusedChord> refused;
    if (refusedChords.empty()) return refused;
    const std::string manager = s.wm->windowManagerName();
    for (const TapChord& chord : refusedChords) {
        std::string holder;
        // The window manager's own switcher keys are the usual holders.
        const bool alt = chord.modifierFlags == eventFlags::command ||
                         chord.modifierFlags == (eventFlags::command | eventFlags::shift);
        if (alt && (chord.keyCode == 48 || chord.keyCode == 50) && !manager.empty())
            holder = "the window manager (" + manager + ")";
        refused.push_back({chord, holder});
    }
    return refused;
}

void X11Keyboard::setCapturing(Id tap, bool capturing) {
    State& s = *state_;
    std::vector<Ticket> replay;
    // Typing starts afresh with each capture: half a compose sequence never carries over.
    s.layout->resetCompose();
    {
        std::lock_guard lock(s.mutex);
        if (tap != s.tapId || !s.tapId) return;
        if (capturing) {
            if (s.capturing || s.panicLatched || !s.enabled) return;
            // Another client holding the keyboard (a password prompt, a screen locker) is the
            // Secure Input of this desktop; the keys then never reach us.
            s.captureRefused = !s.grabKeyboard();
            s.capturing = !s.captureRefused;
        } else {
            if (s.capturing) s.dropCapture();
            s.captureRefused = false;
            replay = std::move(s.toReplay);
            s.toReplay.clear();
        }
    }
    if (!capturing) {
        s.inject(replay);
        return;
    }
    // The modifier may have gone up before the grab began: say how things stand now.
    std::multiset<ModifierRole> physical = s.physicallyHeld();
    std::lock_guard lock(s.mutex);
    s.held = physical;
    s.lastFlags = ModifierRoles::flagsOf(physical);
    TapEvent e;
    e.type = TapEventType::flagsChanged;
    e.flags = s.lastFlags;
    s.post(e);
}

std::optional<std::string> X11Keyboard::text(VirtualKeyCode keyCode, bool shift) {
    // Asked while the router handles a typed key: what that key typed, composed.
    if (const auto& now = state_->typedNow; now && now->keyCode == keyCode) return now->text;
    return state_->layout->text(keyCode, shift);
}

std::optional<std::string> X11Keyboard::inputMethodFramework() {
    if (const char* modifiers = std::getenv("XMODIFIERS")) {
        const std::string value(modifiers);
        const auto at = value.find("@im=");
        if (at != std::string::npos) {
            std::string name = value.substr(at + 4);
            name = name.substr(0, name.find_first_of(" @"));
            if (!name.empty() && name != "none") return name;
        }
    }
    for (const char* variable : {"GTK_IM_MODULE", "QT_IM_MODULE"}) {
        const char* module = std::getenv(variable);
        if (!module) continue;
        const std::string name(module);
        if (name.rfind("ibus", 0) == 0 || name.rfind("fcitx", 0) == 0) return name;
    }
    return std::nullopt;
}

bool X11Keyboard::setSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey, bool enabled) {
    return state_->wm->setSymbolicHotKeyEnabled(hotkey, enabled);
}

std::optional<bool> X11Keyboard::isSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey) {
    return state_->wm->isSymbolicHotKeyEnabled(hotkey);
}

bool X11Keyboard::isSecureInputEnabled() {
    // Known only when Trevlin last tried to take the keyboard: a probe grab now would tell the
    // focused window it lost the keyboard, every time the health check asks.
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    return !s.capturing && s.captureRefused;
}

std::optional<Pid> X11Keyboard::secureInputHolder() {
    return std::nullopt; // X11 does not say who holds a grab
}

} // namespace trevlin::x11
