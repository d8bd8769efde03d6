// Shared set-up for the window tracker's tests: a simulated desktop, an in-memory defaults
// domain, a private log folder, and a window-server wrapper that lets a test bend what the
// server answers (entries without numbers, duplicates, an app dying in the middle of a snapshot).
#pragma once

#include "platform/sim/SimDesktop.h"
#include "tracking/WindowTracker.h"
#include "trevlin/MemoryDefaults.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace trevlin::testing {

/// Forwards to the desktop's window server, with hooks where a test needs the server to
/// misbehave in ways a real one can.
class ScriptedWindowServer final : public WindowServer {
public:
    explicit ScriptedWindowServer(WindowServer& inner) : inner_(inner) {}

    std::function<void(std::vector<WindowListEntry>&)> editList;
    std::function<void(WindowNumber)> beforeSpacesQuery;

    std::optional<std::vector<WindowListEntry>> windowList() override {
        auto list = inner_.windowList();
        if (list && editList) editList(*list);
        return list;
    }
    std::vector<DisplaySpaces> displaySpaces() override { return inner_.displaySpaces(); }
    std::vector<SpaceId> spacesOfWindow(WindowNumber window) override {
        if (beforeSpacesQuery) beforeSpacesQuery(window);
        return inner_.spacesOfWindow(window);
    }
    std::optional<WindowNumber> windowNumber(Element window) override {
        return inner_.windowNumber(window);
    }
    bool makeFrontmost(Pid pid, WindowNumber window) override {
        return inner_.makeFrontmost(pid, window);
    }
    bool postEventRecord(Pid pid, const EventRecord& record) override {
        return inner_.postEventRecord(pid, record);
    }
    bool setSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey, bool enabled) override {
        return inner_.setSymbolicHotKeyEnabled(hotkey, enabled);
    }
    std::optional<bool> isSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey) override {
        return inner_.isSymbolicHotKeyEnabled(hotkey);
    }
    bool isSecureInputEnabled() override { return inner_.isSecureInputEnabled(); }
    std::optional<Pid> secureInputHolder() override { return inner_.secureInputHolder(); }

private:
    WindowServer& inner_;
};

class TrackerTest : public ::testing::Test {
protected:
    sim::SimDesktop desktop;
    ScriptedWindowServer server{desktop.windowServer()};
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::filesystem::path scratch;
    std::shared_ptr<WindowTracker> tracker;

    void SetUp() override {
        static std::atomic<int> counter{0};
        scratch =
            std::filesystem::temp_directory_path() /
            ("trevlin-tracker-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(scratch);
    }
    void TearDown() override {
        tracker.reset();
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }

    std::filesystem::path logFolder() const { return scratch / "state" / "Trevlin"; }

    Platform platform() {
        Platform p = desktop.platform();
        return Platform{p.accessibility,  server,      p.workspace, p.eventTap,
                        p.mainQueue,      p.processes, p.screens,   p.pointer,
                        p.keyboardLayout, p.log,       p.ownWindows};
    }

    /// Creates and starts the tracker and delivers what the start caused.
    WindowTracker& start() {
        tracker = WindowTracker::create(platform(), defaults, logFolder());
        tracker->start();
        desktop.settle();
        return *tracker;
    }

    /// Delivers pending notifications, then takes a snapshot.
    std::vector<SwitcherItem> snapshot() {
        desktop.settle();
        return tracker->snapshot();
    }

    static const SwitcherItem* find(const std::vector<SwitcherItem>& items, const std::string& id) {
        for (const SwitcherItem& item : items)
            if (item.id() == id) return &item;
        return nullptr;
    }
    static std::string windowId(const sim::SimWindow& w) {
        return "w" + std::to_string(w.number());
    }
    static std::string appId(const sim::SimApp& a) { return "a" + std::to_string(a.pid()); }
    static std::vector<std::string> ids(const std::vector<SwitcherItem>& items) {
        std::vector<std::string> out;
        for (const SwitcherItem& item : items)
            out.push_back(item.id());
        return out;
    }
    /// The item with the largest `lastUsed`: the one a switcher would list first.
    static std::string mostRecent(const std::vector<SwitcherItem>& items) {
        const SwitcherItem* best = nullptr;
        for (const SwitcherItem& item : items)
            if (!best || item.lastUsed > best->lastUsed) best = &item;
        return best ? best->id() : std::string();
    }
};

} // namespace trevlin::testing
