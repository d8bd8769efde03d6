/*
 * The simulated desktop as a DesktopBackend, with each port call forwarded to the one SimDesktop
 * it owns. Given a main queue, it runs in real time from that queue's clock and opens three apps
 * with a window each, so the fallback program has something to switch between. Without a queue it
 * holds only the hotkey state.
 */
#include "DesktopBackend.h"

#include "X11Backend.h"
#include "platform/sim/SimDesktop.h"

namespace trevlin::program {

namespace {

class SimulatedDesktop final : public DesktopBackend {
public:
    SimulatedDesktop(Processes& processes, const std::filesystem::path& stateFolder,
                     MainQueue* queue) {
        sim::SimOptions options;
        options.ownPid = processes.ownPid();
        options.ownExecutablePath = processes.executablePath();
        // Hotkeys live under the state folder, so the watchdog and later launches given that
        // folder see the same grabs.
        options.hotKeyFolder = stateFolder / "simulated-hotkeys";
        options.queue = queue;
        if (queue) options.startTime = queue->now();
        desktop_ = std::make_unique<sim::SimDesktop>(options);
        // Only the running fallback gets apps; the queue-less hotkey backend stays empty.
        if (queue) {
            desktop_->launch("Files").window("Home");
            desktop_->launch("Terminal").window("~/src/trevlin");
            desktop_->launch("Firefox").window("Trevlin \u2014 keyboard-first window switcher");
        }
    }

    std::string description() const override {
        return "the simulated desktop (the X11 backend is not wired in yet)";
    }
    Accessibility& accessibility() override { return desktop_->accessibility(); }
    WindowServer& windowServer() override { return desktop_->windowServer(); }
    Workspace& workspace() override { return desktop_->workspace(); }
    EventTap& eventTap() override { return desktop_->eventTap(); }
    KeyboardLayout& keyboardLayout() override { return desktop_->keyboardLayout(); }

private:
    std::unique_ptr<sim::SimDesktop> desktop_;
};

} // namespace

std::unique_ptr<DesktopBackend> makeSimulatedDesktopFallback(const BackendServices& services) {
    return std::make_unique<SimulatedDesktop>(services.processes, services.stateFolder,
                                              &services.queue);
}

#if !TREVLIN_HAS_X11_BACKEND
// Returning null with the error lets runApplication fall back to the simulated desktop rather than
// exit.
std::unique_ptr<DesktopBackend> makeX11Backend(const BackendServices&, std::string& error) {
    error = "this build has no X11 backend";
    return nullptr;
}

std::unique_ptr<DesktopBackend> makeHotKeyBackend(Processes& processes,
                                                  const std::filesystem::path& stateFolder) {
    return std::make_unique<SimulatedDesktop>(processes, stateFolder, nullptr);
}
#endif

} // namespace trevlin::program
