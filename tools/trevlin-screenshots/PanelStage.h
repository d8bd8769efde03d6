// A stage for pictures of the panel: the switcher on the simulated desktop (virtual time) with a
// few apps and windows, drawing into the real Qt panel window. Scenes are reached the way a
// person reaches them, with key presses, so the pictures show what the program shows.
#pragma once

#include "platform/sim/SimDesktop.h"
#include "switcher/SwitcherController.h"
#include "tracking/WindowTracker.h"
#include "trevlin/MemoryDefaults.h"
#include "trevlin/SettingValues.h"
#include "ui/QtPanelWindow.h"

#include <QImage>

#include <memory>
#include <string>

namespace trevlin::screenshots {

class PanelStage {
public:
    /// `titles`: "latin" for everyday windows, "scripts" for titles in Cyrillic, Greek and CJK.
    PanelStage(Theme theme, TextSize size, const std::string& titles = "latin");
    ~PanelStage();

    /// Alt-Tab held: the recent list, second row selected.
    void recent();
    /// The recent switcher with text typed into it.
    void search(const std::string& typed);
    /// Fast Search: the Fast Search key held alone, then `typed`.
    void fastSearch(const std::string& typed);
    /// Ends what is open and lets time pass.
    void close();

    /// The panel as it is drawn now.
    QImage picture();
    bool panelVisible() { return window_->isVisible(); }

private:
    void settle(double seconds = 0.5);

    sim::SimDesktop desktop_;
    std::unique_ptr<ui::QtPanelWindow> window_;
    std::shared_ptr<MemoryDefaults> defaults_ = std::make_shared<MemoryDefaults>();
    std::shared_ptr<WindowTracker> tracker_;
    std::shared_ptr<SwitcherController> controller_;
    sim::ModifierKey held_ = sim::ModifierKey::leftCommand;
    bool holding_ = false;
};

} // namespace trevlin::screenshots
