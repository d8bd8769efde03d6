// A simulated desktop with Trevlin's switcher on it: the window tracker, the switcher controller
// with its tap started, a preferences domain in memory and a hotkey journal in a scratch folder.
// Tests script the keyboard through the desktop and let virtual time pass.
#pragma once

#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimPanelWindow.h"
#include "switcher/SwitcherController.h"
#include "tracking/WindowTracker.h"
#include "trevlin/MemoryDefaults.h"
#include "trevlin/SettingKeys.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevlin::testing {

using sim::ModifierKey;
using sim::SimApp;
using sim::SimWindow;
namespace keys = sim::keys;

/// A scratch folder, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trevlin-switcher-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class SwitcherDesktop {
public:
    explicit SwitcherDesktop(sim::SimOptions options = {}) : desktop(std::move(options)) {}

    /// Starts the tracker and the controller (tap started, system hotkeys synchronised). Store
    /// settings before, or call `settle` after storing them later.
    void start() {
        tracker = WindowTracker::create(desktop.platform(), defaults, std::nullopt);
        tracker->start();
        desktop.settle();
        controller = SwitcherController::create(desktop.platform(), panelWindow, tracker, defaults,
                                                HotKeyJournal(journalPath()));
        controller->onSwitch = [this] { ++switches; };
        controller->openPreferences = [this] { ++preferencesOpened; };
        EXPECT_TRUE(controller->startTap());
        controller->syncSystemHotKeys();
    }

    std::filesystem::path journalPath() const {
        return folder.path() / "Trevlin" / "disabled-hotkeys.json";
    }

    /// Opens windows one after another; the last one opened is the frontmost and most recent.
    SimWindow open(SimApp app, const std::string& title, sim::WindowOptions options = {}) {
        SimWindow window = app.window(title, std::move(options));
        window.focus();
        desktop.settle();
        return window;
    }

    template <typename T>
    void store(const SettingKey<T>& key, const T& value) {
        key.write(*defaults, value);
        desktop.settle();
    }

    SwitcherController& c() { return *controller; }
    PanelModel& model() { return controller->model(); }

    /// Titles of the panel's rows, top to bottom.
    std::vector<std::string> rows() {
        std::vector<std::string> titles;
        for (const auto& item : model().items())
            titles.push_back(item.title.empty() ? item.appName : item.title);
        return titles;
    }
    std::string selectedTitle() {
        const auto& items = model().items();
        const int s = model().selection();
        if (s < 0 || s >= static_cast<int>(items.size())) return "<none>";
        return items[static_cast<std::size_t>(s)].title;
    }
    std::string keyWindowTitle() {
        auto key = desktop.keyWindow();
        return key ? key->title() : "<none>";
    }
    /// Whether a key-down of `key` reached an app since the last clear.
    bool delivered(VirtualKeyCode key, TapEventType type = TapEventType::keyDown) {
        for (const auto& e : desktop.deliveredEvents())
            if (e.event.type == type && e.event.keyCode == key) return true;
        return false;
    }

    ScratchFolder folder;
    sim::SimDesktop desktop;
    sim::SimPanelWindow panelWindow;
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<WindowTracker> tracker;
    std::shared_ptr<SwitcherController> controller;
    int switches = 0;
    int preferencesOpened = 0;
};

} // namespace trevlin::testing
