/*
 * Builds a simulated desktop with a few apps and windows, then creates the panel window, the
 * window tracker and the switcher controller over it, and reaches each scene through simulated key
 * presses and virtual time. Preferences are written to `defaults_` before the tracker and
 * controller are created, so both see them from their start. Windows are opened one after another,
 * each focused, so the last one opened is the most recent. `recent`, `search` and `fastSearch`
 * hold a modifier and record it in `held_` and `holding_`, and `close` presses Escape and releases
 * that same key.
 */
#include "PanelStage.h"

#include "trevlin/SettingKeys.h"

namespace trevlin::screenshots {

PanelStage::PanelStage(Theme theme, TextSize size, const std::string& titles) {
    SettingKeys::theme.write(*defaults_, theme);
    SettingKeys::textSize.write(*defaults_, size);
    // The number shortcuts on, so the recent list shows its digits.
    SettingKeys::numberWithOption.write(*defaults_, true);

    // Reuses an app that is already running, so a second window of Terminal or Mail joins the
    // existing app instead of launching another. Each focus is followed by a settle, so its
    // activation is processed before the next window opens.
    auto open = [this](const std::string& app, const std::string& title) {
        auto running = desktop_.find(app);
        sim::SimApp a = running ? *running : desktop_.launch(app);
        a.window(title).focus();
        desktop_.settle();
    };
    if (titles == "scripts") {
        open("Files", "Документы — домашняя папка");
        open("Text Editor", "Σημειώσεις συνάντησης.txt");
        open("Firefox", "東京の天気 — 日本語のニュース");
        open("Terminal", "~/src/trevlin — build");
        open("Mail", "受信トレイ (12) — 메일");
        open("Maps", "Αθήνα → Москва");
    } else {
        open("Files", "Home");
        open("Mail", "Inbox (3)");
        open("Terminal", "~/src/trevlin \u2014 cmake --build --preset dev");
        open("Maps", "Lisbon to Porto");
        open("Firefox", "Trevlin \u2014 a keyboard-first window switcher for X11 desktops, with a "
                        "very long title that does not fit");
        open("Terminal", "htop");
        open("Calendar", "Week 51");
        open("Mail", "Draft: Quarterly numbers");
    }

    // The panel window's clock is the desktop's virtual time, not the wall clock.
    window_ = std::make_unique<ui::QtPanelWindow>([this] { return desktop_.now(); });
    // The tracker is created and started before the controller, which is given the same tracker
    // and defaults.
    tracker_ = WindowTracker::create(desktop_.platform(), defaults_, std::nullopt);
    tracker_->start();
    desktop_.settle();
    controller_ = SwitcherController::create(desktop_.platform(), *window_, tracker_, defaults_,
                                             std::nullopt);
    controller_->startTap();
    desktop_.settle();
}

// Tears down in reverse order of creation: controller first, then tracker, then the window both of
// them drew into.
PanelStage::~PanelStage() {
    controller_.reset();
    tracker_.reset();
    window_.reset();
}

void PanelStage::settle(double seconds) {
    desktop_.advance(seconds);
}

void PanelStage::recent() {
    held_ = sim::ModifierKey::leftCommand;
    holding_ = true;
    desktop_.hold(held_).press(sim::keys::tab);
    settle();
}

void PanelStage::search(const std::string& typed) {
    // Opens the recent switcher only when no modifier is held; after `close` resets `holding_`, a
    // later search opens it again.
    if (!holding_) recent();
    desktop_.type(typed);
    settle();
}

void PanelStage::fastSearch(const std::string& typed) {
    held_ = sim::ModifierKey::function;
    holding_ = true;
    desktop_.hold(held_);
    // A short settle separates holding the Fast Search key alone from the typing that follows.
    settle(0.05);
    desktop_.type(typed);
    settle();
}

void PanelStage::close() {
    // With nothing held, close only lets time pass.
    if (holding_) desktop_.press(sim::keys::escape).release(held_);
    holding_ = false;
    settle();
}

QImage PanelStage::picture() {
    return window_->snapshot();
}

} // namespace trevlin::screenshots
