// trevlin-x11client: a tiny X client for tests that opens real windows and changes them on
// command, so that tests of the real desktop can script apps the way a user's apps behave.
//
// It reads one command per line on standard input and answers each with one line on standard
// output: "ok <name> <window id in decimal>" (or "ok" for commands without a window), or
// "error <why>". Windows are named by the test; words are separated by spaces, and a value
// writes a space as "\s", a backslash as "\\" and any byte as "\xHH" (for titles that are not
// valid UTF-8).
//
//   open <name> [key=value ...]  create and map a window. Keys:
//       title=T        _NET_WM_NAME (UTF-8) and WM_NAME; default the name
//       wmname=T       WM_NAME only, as Latin-1 STRING (no _NET_WM_NAME)
//       class=I,C      WM_CLASS instance and class; default "trevlin-x11client,TrevlinX11Client"
//       pid=N|none     _NET_WM_PID; default this process's pid
//       machine=H|none WM_CLIENT_MACHINE; default this host's name
//       leader=NAME    WM_CLIENT_LEADER: another window opened earlier
//       transient=NAME WM_TRANSIENT_FOR: another window opened earlier
//       type=T         _NET_WM_WINDOW_TYPE: normal dialog utility toolbar dock desktop menu
//                      tooltip notification splash (default none set)
//       state=S,S      initial _NET_WM_STATE: above below skip_taskbar sticky
//       desktop=N|all  _NET_WM_DESKTOP before mapping
//       size=WxH       default 300x200;  pos=X,Y  default 10,10
//       icon=WxH,...   _NET_WM_ICON with one solid image per size
//       minimized      map in the Iconic state (WM_HINTS initial_state)
//       refuse-close   ignore WM_DELETE_WINDOW (the window stays open)
//   title <name> <text>        set _NET_WM_NAME and WM_NAME
//   bigtitle <name> <bytes>    set a title of that many bytes ("x" repeated)
//   minimize <name>            WM_CHANGE_STATE to Iconic, as the client itself would
//   restore <name>             map the window again
//   desktop <name> <N|all>     ask the window manager to move it (_NET_WM_DESKTOP message)
//   activate <name>            ask the window manager to activate it as a taskbar would (source 2)
//   prop <name> <atom> <type> <format> <hex bytes>   set any property raw (odd shapes)
//   close <name>               unmap and destroy the window
//   key down|up <keycode>      press or release a key with XTEST, as a person at the keyboard
//   sync                       answer "ok" once the server has handled everything before
//   grab <seconds>             hold a server grab that long (other clients' requests wait),
//                              answering "ok" at once and going on with commands meanwhile
//   exit                       quit (so does end of input)
//
// When the window manager asks a window to close (WM_DELETE_WINDOW), the client destroys it and
// prints "closed <name>", unless the window was opened with refuse-close.
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

xcb_connection_t* c = nullptr;
xcb_screen_t* screen = nullptr;

struct Window {
    xcb_window_t id = 0;
    bool refuseClose = false;
};
std::map<std::string, Window> windows;
std::optional<std::chrono::steady_clock::time_point> ungrabAt;

xcb_atom_t atom(const std::string& name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.c_str()), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

std::string decode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
        } else if (s[i + 1] == 's') {
            out += ' ', ++i;
        } else if (s[i + 1] == '\\') {
            out += '\\', ++i;
        } else if (s[i + 1] == 'x' && i + 3 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

void setString(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8,
                        static_cast<std::uint32_t>(text.size()), text.data());
}

void setCardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                  const std::vector<std::uint32_t>& values) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
}

void setTitle(xcb_window_t w, const std::string& title) {
    setString(w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), title);
    setString(w, XCB_ATOM_WM_NAME, atom("UTF8_STRING"), title);
}

void clientMessage(xcb_window_t w, const std::string& type, std::vector<std::uint32_t> data) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = atom(type);
    for (std::size_t i = 0; i < data.size() && i < 5; ++i)
        e.data.data32[i] = data[i];
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
}

std::uint32_t desktopValue(const std::string& v) {
    return v == "all" ? 0xFFFFFFFFu : static_cast<std::uint32_t>(std::stoul(v));
}

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

std::string open(const std::string& name, const std::vector<std::string>& args) {
    std::map<std::string, std::string> opts;
    for (const auto& a : args) {
        auto eq = a.find('=');
        opts[a.substr(0, eq)] = eq == std::string::npos ? "" : decode(a.substr(eq + 1));
    }
    int width = 300, height = 200, x = 10, y = 10;
    if (opts.count("size")) std::sscanf(opts["size"].c_str(), "%dx%d", &width, &height);
    if (opts.count("pos")) std::sscanf(opts["pos"].c_str(), "%d,%d", &x, &y);
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    if (opts.count("wmname")) {
        setString(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, opts["wmname"]);
    } else {
        setTitle(w, opts.count("title") ? opts["title"] : name);
    }
    std::string cls = opts.count("class") ? opts["class"] : "trevlin-x11client,TrevlinX11Client";
    std::replace(cls.begin(), cls.end(), ',', '\0');
    cls.push_back('\0');
    setString(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, cls);
    auto given = [&](const char* key) { return opts.count(key) > 0; };
    if (!given("pid") || opts["pid"] != "none")
        setCardinals(w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                     {opts.count("pid") ? static_cast<std::uint32_t>(std::stoul(opts["pid"]))
                                        : static_cast<std::uint32_t>(getpid())});
    if (!given("machine") || opts["machine"] != "none")
        setString(w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING,
                  opts.count("machine") ? opts["machine"] : hostName());
    for (const char* key : {"leader", "transient"}) {
        if (!opts.count(key)) continue;
        if (!windows.count(opts[key])) return "error no window " + opts[key];
        setCardinals(w, std::string(key) == "leader" ? atom("WM_CLIENT_LEADER")
                                                     : xcb_atom_t{XCB_ATOM_WM_TRANSIENT_FOR},
                     XCB_ATOM_WINDOW, {windows[opts[key]].id});
    }
    if (opts.count("type")) {
        std::string t = opts["type"];
        for (auto& ch : t)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        setCardinals(w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                     {atom("_NET_WM_WINDOW_TYPE_" + t)});
    }
    if (opts.count("state")) {
        std::vector<std::uint32_t> states;
        std::stringstream list(opts["state"]);
        std::string s;
        while (std::getline(list, s, ',')) {
            for (auto& ch : s)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            states.push_back(atom("_NET_WM_STATE_" + s));
        }
        setCardinals(w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, states);
    }
    if (opts.count("desktop"))
        setCardinals(w, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, {desktopValue(opts["desktop"])});
    if (opts.count("icon")) {
        std::vector<std::uint32_t> data;
        std::stringstream list(opts["icon"]);
        std::string size;
        while (std::getline(list, size, ',')) {
            unsigned iw = 0, ih = 0;
            std::sscanf(size.c_str(), "%ux%u", &iw, &ih);
            data.push_back(iw);
            data.push_back(ih);
            data.insert(data.end(), std::size_t{iw} * ih, 0xFF000000u | iw);
        }
        setCardinals(w, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, data);
    }
    xcb_atom_t protocols[] = {atom("WM_DELETE_WINDOW")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                        protocols);
    xcb_icccm_wm_hints_t hints{};
    xcb_icccm_wm_hints_set_input(&hints, 1);
    if (opts.count("minimized")) {
        xcb_icccm_wm_hints_set_iconic(&hints);
    } else {
        xcb_icccm_wm_hints_set_normal(&hints);
    }
    xcb_icccm_set_wm_hints(c, w, &hints);
    xcb_map_window(c, w);
    windows[name] = Window{w, opts.count("refuse-close") > 0};
    return "ok " + name + " " + std::to_string(w);
}

void sync() {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

std::string command(const std::string& line) {
    std::istringstream in(line);
    std::string verb, name;
    in >> verb;
    if (verb.empty()) return "";
    if (verb == "sync") {
        sync();
        return "ok";
    }
    if (verb == "grab") {
        double seconds = 0;
        in >> seconds;
        xcb_grab_server(c);
        sync();
        ungrabAt = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(seconds));
        return "ok";
    }
    in >> name;
    if (verb == "key") {
        int keycode = 0;
        in >> keycode;
        if ((name != "down" && name != "up") || keycode < 8 || keycode > 255)
            return "error key down|up <keycode>";
        xcb_test_fake_input(c, name == "down" ? XCB_KEY_PRESS : XCB_KEY_RELEASE,
                            static_cast<std::uint8_t>(keycode), XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        sync();
        return "ok";
    }
    std::vector<std::string> args;
    for (std::string a; in >> a;)
        args.push_back(a);
    if (verb == "open") return open(name, args);
    auto it = windows.find(name);
    if (it == windows.end()) return "error no window " + name;
    const xcb_window_t w = it->second.id;
    const std::string ok = "ok " + name + " " + std::to_string(w);
    if (verb == "title" && !args.empty()) {
        std::string text;
        for (std::size_t i = 0; i < args.size(); ++i)
            text += (i ? " " : "") + decode(args[i]);
        setTitle(w, text);
    } else if (verb == "bigtitle" && !args.empty()) {
        setTitle(w, std::string(std::stoul(args[0]), 'x'));
    } else if (verb == "minimize") {
        clientMessage(w, "WM_CHANGE_STATE", {3});
    } else if (verb == "restore") {
        xcb_map_window(c, w);
    } else if (verb == "desktop" && !args.empty()) {
        clientMessage(w, "_NET_WM_DESKTOP", {desktopValue(args[0]), 1});
    } else if (verb == "activate") {
        clientMessage(w, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0});
    } else if (verb == "prop" && args.size() >= 3) {
        std::string bytes;
        for (std::size_t i = 0; args.size() > 3 && i + 1 < args[3].size(); i += 2)
            bytes += static_cast<char>(std::stoi(args[3].substr(i, 2), nullptr, 16));
        const int format = std::stoi(args[2]);
        const std::size_t unit = static_cast<std::size_t>(format / 8);
        if (unit == 0 || (format != 8 && format != 16 && format != 32)) return "error format";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(args[0]), atom(args[1]),
                            static_cast<std::uint8_t>(format),
                            static_cast<std::uint32_t>(bytes.size() / unit), bytes.data());
    } else if (verb == "close") {
        xcb_destroy_window(c, w);
        windows.erase(it);
    } else {
        return "error unknown command " + verb;
    }
    return ok;
}

void handleEvents() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (m->type == atom("WM_PROTOCOLS") && m->data.data32[0] == atom("WM_DELETE_WINDOW")) {
                for (auto it = windows.begin(); it != windows.end(); ++it) {
                    if (it->second.id != m->window || it->second.refuseClose) continue;
                    xcb_destroy_window(c, m->window);
                    std::cout << "closed " << it->first << std::endl;
                    windows.erase(it);
                    break;
                }
            }
        }
        std::free(e);
    }
    xcb_flush(c);
}

} // namespace

int main() {
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::cout << "error no display" << std::endl;
        return 1;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    screen = it.data;
    // Turns on BIG-REQUESTS, so that big icons and titles fit in one request.
    xcb_get_maximum_request_length(c);
    std::cout << "ready " << getpid() << std::endl;

    std::string buffer;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
    while (true) {
        handleEvents();
        int timeout = -1;
        if (ungrabAt) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= *ungrabAt) {
                xcb_ungrab_server(c);
                xcb_flush(c);
                ungrabAt.reset();
            } else {
                timeout = static_cast<int>(
                    std::chrono::ceil<std::chrono::milliseconds>(*ungrabAt - now).count());
            }
        }
        if (poll(fds, 2, timeout) <= 0) continue;
        if (fds[1].revents & (POLLERR | POLLHUP)) return 0;
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char chunk[4096];
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) return 0;
            buffer.append(chunk, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = buffer.find('\n')) != std::string::npos) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                if (line == "exit") return 0;
                std::string answer;
                try {
                    answer = command(line);
                } catch (const std::exception& e) {
                    answer = std::string("error ") + e.what();
                }
                xcb_flush(c);
                if (!answer.empty()) std::cout << answer << std::endl;
            }
        }
    }
}
