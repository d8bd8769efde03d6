// key_paint_observer: presses Alt-Tab with XTEST and times what a person sees, as the X server
// sees it: the raw key press of Tab (XI2 raw event), the map of the switcher's popup (an
// override-redirect top-level window) and the first damage to it (its first paint reaching the
// screen). Times are taken on this client's monotonic clock as each event arrives.
//
//   key_paint_observer [--presses N] [--pause MS] [--label NAME] [--trace 1]
//
// Each press holds Alt, taps Tab, waits for the popup's first paint, lets go of Tab and Alt (the
// switch) and waits for the popup to go away. The first press is reported on its own (it may pay
// for start-up work); median and max are over the others. Exit status 1 when a press showed
// nothing. With --trace, each press's three instants are printed on the monotonic clock, to be
// read beside the program's own timestamps.
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t keysymTab = 0xff09;
constexpr std::uint32_t keysymAltL = 0xffe9;

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void sleepMs(int ms) {
    const timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

struct Press {
    std::optional<double> key, map, paint;
};

class Observer {
public:
    bool open() {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) return fail("cannot connect to the X server");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const auto* xi = xcb_get_extension_data(c_, &xcb_input_id);
        const auto* damage = xcb_get_extension_data(c_, &xcb_damage_id);
        const auto* xtest = xcb_get_extension_data(c_, &xcb_test_id);
        if (!xi || !xi->present || !damage || !damage->present || !xtest || !xtest->present)
            return fail("the X server lacks XInput, DAMAGE or XTEST");
        xiOpcode_ = xi->major_opcode;
        damageEvent_ = damage->first_event;
        // Raw events reach the root whatever grabs are active from XI 2.1 on.
        free(xcb_input_xi_query_version_reply(c_, xcb_input_xi_query_version(c_, 2, 2), nullptr));
        free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));

        struct {
            xcb_input_event_mask_t head;
            std::uint32_t mask;
        } raw{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
              XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
        xcb_input_xi_select_events(c_, root_, 1, &raw.head);
        const std::uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &rootMask);

        // Every top-level window is watched for damage from the start, so a popup made at its
        // program's start-up is already watched when it first maps.
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) watch(children[i]);
            free(tree);
        }
        tab_ = keycodeOf(keysymTab);
        alt_ = keycodeOf(keysymAltL);
        if (!tab_ || !alt_) return fail("no key code for Tab or Alt_L");
        xcb_flush(c_);
        return true;
    }

    ~Observer() {
        if (c_) xcb_disconnect(c_);
    }

    Press press(int timeoutMs) {
        for (auto& [window, damage] : damages_) xcb_damage_subtract(c_, damage, XCB_NONE, XCB_NONE);
        drain(0);
        press_ = {};
        popup_ = XCB_NONE;
        fake(XCB_KEY_PRESS, alt_);
        // A person holds Alt a moment before Tab; the Alt press is not what is timed.
        sleepMs(30);
        drain(0);
        press_ = {};
        fake(XCB_KEY_PRESS, tab_);
        const double deadline = nowMs() + timeoutMs;
        while (!press_.paint && nowMs() < deadline) drain(static_cast<int>(deadline - nowMs()) + 1);
        const Press result = press_;
        fake(XCB_KEY_RELEASE, tab_);
        fake(XCB_KEY_RELEASE, alt_);
        // The popup goes away on the release; wait for that so the next press maps it again.
        const double gone = nowMs() + 1000;
        while (popup_ != XCB_NONE && nowMs() < gone) drain(static_cast<int>(gone - nowMs()) + 1);
        return result;
    }

    const std::string& error() const { return error_; }

private:
    bool fail(std::string why) {
        error_ = std::move(why);
        return false;
    }

    void watch(xcb_window_t window) {
        if (damages_.count(window)) return;
        const xcb_damage_damage_t damage = xcb_generate_id(c_);
        xcb_damage_create(c_, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        damages_[window] = damage;
    }

    void forget(xcb_window_t window) {
        // The server frees a damage object with its window.
        damages_.erase(window);
    }

    xcb_keycode_t keycodeOf(std::uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr);
        if (!map) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        xcb_keycode_t found = 0;
        for (int k = 0; k < count && !found; ++k)
            for (int s = 0; s < map->keysyms_per_keycode; ++s)
                if (syms[k * map->keysyms_per_keycode + s] == keysym) {
                    found = static_cast<xcb_keycode_t>(setup->min_keycode + k);
                    break;
                }
        free(map);
        return found;
    }

    void fake(std::uint8_t type, xcb_keycode_t key) {
        xcb_test_fake_input(c_, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c_);
    }

    // Handles what has arrived, waiting up to `timeoutMs` for the first event.
    void drain(int timeoutMs) {
        pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
        xcb_generic_event_t* event = xcb_poll_for_event(c_);
        if (!event && timeoutMs > 0 && poll(&fd, 1, timeoutMs) > 0) event = xcb_poll_for_event(c_);
        while (event) {
            handle(event, nowMs());
            free(event);
            event = xcb_poll_for_event(c_);
        }
    }

    void handle(xcb_generic_event_t* event, double at) {
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (ge->extension != xiOpcode_ || ge->event_type != XCB_INPUT_RAW_KEY_PRESS) return;
            auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event);
            if (raw->detail == tab_ && !press_.key) press_.key = at;
        } else if (type == XCB_CREATE_NOTIFY) {
            auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (e->parent == root_) {
                watch(e->window);
                xcb_flush(c_);
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            forget(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
        } else if (type == XCB_MAP_NOTIFY) {
            auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (e->override_redirect && press_.key && !press_.map) {
                press_.map = at;
                popup_ = e->window;
            }
        } else if (type == XCB_UNMAP_NOTIFY) {
            if (reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == popup_)
                popup_ = XCB_NONE;
        } else if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
            auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (e->drawable == popup_ && press_.map && !press_.paint) press_.paint = at;
        }
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::uint8_t xiOpcode_ = 0;
    std::uint8_t damageEvent_ = 0;
    xcb_keycode_t tab_ = 0, alt_ = 0;
    std::map<xcb_window_t, xcb_damage_damage_t> damages_;
    Press press_;
    xcb_window_t popup_ = XCB_NONE;
    std::string error_;
};

struct Summary {
    double median = 0, max = 0;
};

Summary summarise(std::vector<double> values) {
    Summary s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.max = values.back();
    return s;
}

} // namespace

int main(int argc, char** argv) {
    int presses = 31;
    int pauseMs = 250;
    std::string label = "switcher";
    bool trace = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--presses") presses = std::max(2, std::atoi(argv[i + 1]));
        else if (option == "--pause") pauseMs = std::max(0, std::atoi(argv[i + 1]));
        else if (option == "--label") label = argv[i + 1];
        else if (option == "--trace") trace = std::atoi(argv[i + 1]) != 0;
    }
    Observer observer;
    if (!observer.open()) {
        std::fprintf(stderr, "key_paint_observer: %s\n", observer.error().c_str());
        return 2;
    }
    std::vector<double> toMap, toPaint;
    bool missed = false;
    for (int i = 0; i < presses; ++i) {
        // The first press may wait for the program to finish starting.
        const Press p = observer.press(i == 0 ? 5000 : 1000);
        if (trace)
            std::printf("%s press %d at %.3f: map %.3f paint %.3f\n", label.c_str(), i + 1,
                        p.key.value_or(0), p.map.value_or(0), p.paint.value_or(0));
        if (!p.key || !p.map || !p.paint) {
            std::printf("%s press %d: %s\n", label.c_str(), i + 1,
                        !p.key ? "no raw key event" : !p.map ? "no popup mapped" : "no paint");
            missed = true;
        } else if (i == 0) {
            std::printf("%s first press: key->map %.2f ms, key->first paint %.2f ms\n",
                        label.c_str(), *p.map - *p.key, *p.paint - *p.key);
        } else {
            toMap.push_back(*p.map - *p.key);
            toPaint.push_back(*p.paint - *p.key);
        }
        sleepMs(pauseMs);
    }
    const Summary map = summarise(toMap), paint = summarise(toPaint);
    std::printf("%s presses 2-%d (%zu timed): key->map median %.2f ms max %.2f ms; "
                "key->first paint median %.2f ms max %.2f ms\n",
                label.c_str(), presses, toPaint.size(), map.median, map.max, paint.median,
                paint.max);
    return missed ? 1 : 0;
}
