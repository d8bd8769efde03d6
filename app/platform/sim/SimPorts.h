// The simulated desktop seen through each port: thin adapters over SimState.
#pragma once

#include "platform/sim/SimState.h"

namespace trevlin::sim {

// Accessibility port over the shared SimState. Like every adapter in this header, it keeps only a
// reference, so the SimState must outlive it. SimState's constructor builds one of each adapter
// and passes *this.
class SimAccessibility final : public Accessibility {
public:
    explicit SimAccessibility(SimState& s) : s_(s) {}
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
    bool isProcessTrusted() override;
    bool isProcessTrustedPrompting() override;

private:
    /// The element's record and app when a call on it can go ahead, else the error to answer.
    struct Target {
        // Points into SimState's element map. A std::map entry's address stays valid until that
        // entry is erased.
        const ElementRecord* element = nullptr;
        // Points into SimState::apps, which keeps terminated records, so the pointer stays valid
        // after the app ends.
        AppRecord* app = nullptr;
        WindowRecord* window = nullptr; // for window and close-button elements
        // Any value other than success is the answer to return, and the pointers should then be
        // ignored.
        AxError error = AxError::success;
    };
    // Maps a token to its records, or to the error to return for it.
    Target resolve(Element element);
    // Shared desktop state that every call of this adapter reads and changes.
    SimState& s_;
};

// Window-server port: answers window lists, Spaces, frontmost requests and hot-key state from the
// same SimState the other ports change.
class SimWindowServer final : public WindowServer {
public:
    explicit SimWindowServer(SimState& s) : s_(s) {}
    std::optional<std::vector<WindowListEntry>> windowList() override;
    std::vector<DisplaySpaces> displaySpaces() override;
    std::vector<SpaceId> spacesOfWindow(WindowNumber window) override;
    std::optional<WindowNumber> windowNumber(Element window) override;
    bool makeFrontmost(Pid pid, WindowNumber window) override;
    bool postEventRecord(Pid pid, const EventRecord& record) override;
    bool setSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey, bool enabled) override;
    std::optional<bool> isSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey) override;
    bool isSecureInputEnabled() override;
    std::optional<Pid> secureInputHolder() override;

private:
    // Same SimState as the other adapters, so changes made through one port show up in all the
    // others.
    SimState& s_;
};

// Workspace port: reports running apps and forwards hide, unhide, terminate and activate requests
// to the shared state.
class SimWorkspace final : public Workspace {
public:
    explicit SimWorkspace(SimState& s) : s_(s) {}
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

private:
    SimState& s_;
};

// Event-tap port over SimState's tap records, which SimState::deliver runs for each simulated key
// event.
class SimEventTap final : public EventTap {
public:
    explicit SimEventTap(SimState& s) : s_(s) {}
    std::optional<Id> create(TapCallback callback) override;
    void enable(Id tap, bool enabled) override;
    bool isEnabled(Id tap) override;
    void invalidate(Id tap) override;
    std::vector<RefusedChord> setIdleChords(Id tap, const std::vector<TapChord>& chords) override;
    void setCapturing(Id tap, bool capturing) override;

private:
    SimState& s_;
};

// Process port over the simulated process tables in SimState.
class SimProcesses final : public Processes {
public:
    explicit SimProcesses(SimState& s) : s_(s) {}
    Pid ownPid() override;
    std::optional<std::string> executablePath() override;
    bool isAlive(Pid pid) override;
    std::optional<Pid> launch(const std::string& executable,
                              const std::vector<std::string>& arguments) override;
    bool isChildRunning(Pid child) override;
    bool kill(Pid pid, int signal) override;

private:
    SimState& s_;
};

// Screen port answering from SimState's displays.
class SimScreens final : public Screens {
public:
    explicit SimScreens(SimState& s) : s_(s) {}
    std::vector<Screen> screens() override;
    std::optional<Screen> mainScreen() override;

private:
    SimState& s_;
};

// Pointer port that reads SimState's pointer field directly.
class SimPointer final : public Pointer {
public:
    explicit SimPointer(SimState& s) : s_(s) {}
    // Reads the field on every call, so a test that moves s_.pointer is seen at once. It starts at
    // {720, 450}.
    Point location() override { return s_.pointer; }

private:
    SimState& s_;
};

// Log port writing into the shared SimState.
class SimLog final : public Log {
public:
    explicit SimLog(SimState& s) : s_(s) {}
    void write(std::string_view line) override;

private:
    SimState& s_;
};

// Port for the windows of the app SimState marks own. closeWindow orders these out instead of
// destroying them.
class SimOwnWindows final : public OwnWindows {
public:
    explicit SimOwnWindows(SimState& s) : s_(s) {}
    std::vector<OwnWindow> windows() override;
    Cancellable subscribeBecameKey(std::function<void(const OwnWindow&)> handler) override;
    bool deminiaturize(WindowNumber window) override;
    bool makeKeyAndOrderFront(WindowNumber window) override;
    bool performClose(WindowNumber window) override;

private:
    // Private lookup that the public window calls share.
    WindowRecord* ownWindow(WindowNumber number);
    SimState& s_;
};

} // namespace trevlin::sim
