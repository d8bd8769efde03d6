// The window side of the ports over one X11Session: Accessibility, WindowServer, Workspace,
// Screens and Pointer. Thin: the session keeps the state, these translate the ports' vocabulary.
#pragma once

#include "platform/Accessibility.h"
#include "platform/MainQueue.h"
#include "platform/Pointer.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "platform/x11/HotKeyControl.h"
#include "platform/x11/X11Session.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace trevlin::x11 {

// Accessibility over the session's windows and app groups: it reads and writes through the
// session, records subscriptions itself, and delivers matching notifications through the main
// queue.
class X11Accessibility final : public Accessibility {
public:
    X11Accessibility(std::shared_ptr<X11Session> session, MainQueue& queue);

    Element applicationElement(Pid pid) override;
    std::optional<Pid> pid(Element element) override;
    std::optional<AttributeValue> attribute(Element element, std::string_view name) override;
    AxError setAttribute(Element element, std::string_view name,
                         const AttributeValue& value) override;
    AxError performAction(Element element, std::string_view action) override;
    AxError setMessagingTimeout(Element application, Seconds timeout) override;
    std::optional<Observer> createObserver(Pid pid, ObserverCallback callback) override;
    AxError addNotification(Observer observer, Element element,
                            std::string_view notification) override;
    AxError removeNotification(Observer observer, Element element,
                               std::string_view notification) override;
    void removeObserver(Observer observer) override;
    // Both trust checks report true unconditionally, with no prompt.
    bool isProcessTrusted() override { return true; }
    bool isProcessTrustedPrompting() override { return true; }

private:
    // Observer bookkeeping is kept behind a shared_ptr so the session's sink and queued deliveries
    // can hold it weakly and notice when this port is gone.
    struct State {
        struct Entry {
            Pid pid = 0;
            ObserverCallback callback;
            // Each pair is an element token and a notification name; the set keeps duplicates out.
            std::set<std::pair<std::uint64_t, std::string>> subscriptions;
        };
        std::map<std::uint64_t, Entry> observers;
        // Next observer token; it starts at 1 and only increases.
        std::uint64_t nextObserver = 1;
    };
    // Called from the session's sink; it queues one callback for each observer subscribed to that
    // element and name.
    void deliver(Element subscribedOn, Element element, std::string_view name);

    std::shared_ptr<X11Session> session_;
    MainQueue& queue_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Window list, spaces and activation come from the session; the hotkey and secure-input calls are
// forwarded unchanged to `hotKeys_`.
class X11WindowServer final : public WindowServer {
public:
    X11WindowServer(std::shared_ptr<X11Session> session, HotKeyControl& hotKeys);

    std::optional<std::vector<WindowListEntry>> windowList() override;
    std::vector<DisplaySpaces> displaySpaces() override;
    std::vector<SpaceId> spacesOfWindow(WindowNumber window) override;
    std::optional<WindowNumber> windowNumber(Element window) override;
    bool makeFrontmost(Pid pid, WindowNumber window) override;
    bool postEventRecord(Pid pid, const EventRecord& record) override;
    bool setSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey, bool enabled) override {
        return hotKeys_.setSymbolicHotKeyEnabled(hotkey, enabled);
    }
    std::optional<bool> isSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey) override {
        return hotKeys_.isSymbolicHotKeyEnabled(hotkey);
    }
    bool isSecureInputEnabled() override { return hotKeys_.isSecureInputEnabled(); }
    std::optional<Pid> secureInputHolder() override { return hotKeys_.secureInputHolder(); }

private:
    std::shared_ptr<X11Session> session_;
    // A reference, so the hotkey control must outlive this port.
    HotKeyControl& hotKeys_;
};

// Running apps, icons, hiding, quitting and URL opening, mostly forwarded to the session.
class X11Workspace final : public Workspace {
public:
    X11Workspace(std::shared_ptr<X11Session> session, Pid ownPid);

    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> application(Pid pid) override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<AppIcon> icon(Pid pid) override;
    Cancellable subscribe(std::function<void(const WorkspaceEvent&)> handler) override;
    bool hide(Pid pid) override;
    bool unhide(Pid pid) override;
    bool terminate(Pid pid) override;
    bool activate(Pid pid, bool ignoringOtherApps) override;
    bool openApplication(const std::string& bundlePath) override;
    bool openURL(const std::string& url) override;
    bool reduceMotion() override;

    /// Side length of the icons `icon` picks (the largest image that fits, else the smallest).
    static constexpr int iconSize = 128;

private:
    std::shared_ptr<X11Session> session_;
    // The program's own pid, answered by the session's ownApplication rather than its app groups.
    Pid ownPid_;
};

// Passes the session's screens through and picks the one holding the active window's centre as
// main.
class X11Screens final : public Screens {
public:
    explicit X11Screens(std::shared_ptr<X11Session> session) : session_(std::move(session)) {}
    std::vector<Screen> screens() override;
    std::optional<Screen> mainScreen() override;

private:
    std::shared_ptr<X11Session> session_;
};

// Reports the pointer position flipped into y-up coordinates, using the first screen's top edge.
class X11Pointer final : public Pointer {
public:
    explicit X11Pointer(std::shared_ptr<X11Session> session) : session_(std::move(session)) {}
    Point location() override;

private:
    std::shared_ptr<X11Session> session_;
};

} // namespace trevlin::x11
