// The program on the real X11 desktop: the windows backend (one xcb connection watched on the
// main queue) and the keyboard backend (grabs on a connection and input thread of its own, which
// also owns the window manager's Alt-Tab bindings). Built only when both are in the tree.
#include "DesktopBackend.h"
#include "X11Backend.h"

#if TREVLIN_HAS_X11_BACKEND

#include "platform/x11/X11Desktop.h"
#include "platform/x11/keyboard/X11Keyboard.h"
#include "platform/x11/wm/WmBindings.h"
#include "trevlin/HotKeyJournal.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

namespace trevlin::program {

namespace {

std::filesystem::path configHome() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config && std::filesystem::path(config).is_absolute())
        return config;
    if (const char* home = std::getenv("HOME")) return std::filesystem::path(home) / ".config";
    return std::filesystem::temp_directory_path();
}

std::optional<std::filesystem::path> journalFolder() {
    if (auto journal = HotKeyJournal::standard()) return journal->url().parent_path();
    return std::nullopt;
}

class X11Backend final : public DesktopBackend {
public:
    std::string description() const override { return "the X11 desktop"; }
    Accessibility& accessibility() override { return desktop->accessibility(); }
    WindowServer& windowServer() override { return desktop->windowServer(); }
    Workspace& workspace() override { return desktop->workspace(); }
    EventTap& eventTap() override { return *keyboard; }
    KeyboardLayout& keyboardLayout() override { return *keyboard; }
    Screens* screens() override { return &desktop->screens(); }
    Pointer* pointer() override { return &desktop->pointer(); }
    void setPanicHandler(std::function<void()> handler) override {
        keyboard->onPanic = handler ? std::move(handler) : [] {};
    }

    // The keyboard first: the desktop's window server forwards the hotkeys to it.
    std::unique_ptr<x11::X11Keyboard> keyboard;
    std::unique_ptr<x11::X11Desktop> desktop;
};

/// The system hotkeys alone, without a display if need be: the window manager's bindings.
class HotKeyWindowServer final : public WindowServer {
public:
    HotKeyWindowServer()
        : connection_(xcb_connect(nullptr, nullptr)),
          bindings_(xcb_connection_has_error(connection_) ? nullptr : connection_, journalFolder(),
                    configHome()) {}
    ~HotKeyWindowServer() override { xcb_disconnect(connection_); }

    // Written after the port's own declaration, whatever the list's wrapper: nothing is listed.
    decltype(std::declval<WindowServer&>().windowList()) windowList() override { return {}; }
    std::vector<DisplaySpaces> displaySpaces() override { return {}; }
    std::vector<SpaceId> spacesOfWindow(WindowNumber) override { return {}; }
    std::optional<WindowNumber> windowNumber(Element) override { return std::nullopt; }
    bool makeFrontmost(Pid, WindowNumber) override { return false; }
    bool postEventRecord(Pid, const EventRecord&) override { return false; }
    bool setSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey, bool enabled) override {
        return bindings_.setSymbolicHotKeyEnabled(hotkey, enabled);
    }
    std::optional<bool> isSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey) override {
        return bindings_.isSymbolicHotKeyEnabled(hotkey);
    }
    bool isSecureInputEnabled() override { return false; }
    std::optional<Pid> secureInputHolder() override { return std::nullopt; }

private:
    xcb_connection_t* connection_;
    x11::WmBindings bindings_;
};

class HotKeyBackend final : public DesktopBackend {
public:
    std::string description() const override { return "the window manager's bindings"; }
    Accessibility& accessibility() override { std::abort(); }
    WindowServer& windowServer() override { return server_; }
    Workspace& workspace() override { std::abort(); }
    EventTap& eventTap() override { std::abort(); }
    KeyboardLayout& keyboardLayout() override { std::abort(); }

private:
    HotKeyWindowServer server_;
};

} // namespace

std::unique_ptr<DesktopBackend> makeX11Backend(const BackendServices& services, std::string& error) {
    auto backend = std::make_unique<X11Backend>();
    x11::X11Keyboard::Options keys;
    keys.journalFolder = journalFolder();
    keys.configHome = configHome();
    backend->keyboard = x11::X11Keyboard::open(services.queue, services.log, keys);
    if (!backend->keyboard) {
        error = "the X11 keyboard could not be opened (the display lacks XKB, XInput 2.2 or XTEST)";
        return nullptr;
    }
    backend->desktop = x11::X11Desktop::connect(services.queue, services.log, services.processes,
                                                *backend->keyboard, {});
    if (!backend->desktop) {
        error = x11::X11Desktop::lastError();
        return nullptr;
    }
    return backend;
}

std::unique_ptr<DesktopBackend> makeHotKeyBackend(Processes&, const std::filesystem::path&) {
    return std::make_unique<HotKeyBackend>();
}

} // namespace trevlin::program

#endif
