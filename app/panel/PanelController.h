// The switcher panel's controller: owns the panel model and drives the panel window. It configures
// the window once, places and sizes it for the current list on every `show`, forwards selection
// changes to the model (animated while the window is visible), and keeps the window's contents in
// step with the model.
//
// Interface used by the switcher controller:
//   - `model()`: the PanelModel it writes (items, selection, query, showsSearchField, leadTitle,
//     labels, searchPlaceholder) and whose onClick/onHover it installs;
//   - `show(settings)`: apply the display settings, lay the window out for the current model and
//     bring it to the front without activating the application; call after every change of the
//     list or the selection. Does nothing visible when there is no screen;
//   - `select(index, kind)`: animated move when the window is visible, plain assignment otherwise;
//   - `orderOut()` to hide the window, `isVisible()`;
//   - `mouseWhenShown()` and `hoverSelects()` for the hover rule: a hover only selects when
//     hoverSelects() is true and the pointer has moved since the panel appeared.
//
// Main thread only. Lives as long as the switcher controller; the window is reused, never closed.
#pragma once

#include "panel/AppIcons.h"
#include "panel/PanelMetrics.h"
#include "panel/PanelModel.h"
#include "platform/Geometry.h"
#include "platform/MainQueue.h"
#include "platform/PanelWindow.h"
#include "platform/Platform.h"
#include "platform/Pointer.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "support/Signal.h"
#include "trevlin/HopMotion.h"
#include "trevlin/Settings.h"

#include <memory>
#include <optional>

namespace trevlin {

class PanelController {
public:
    /// The window is configured at once. Every reference outlives the controller.
    PanelController(PanelWindow& window, MainQueue& queue, Workspace& workspace, Screens& screens,
                    Pointer& pointer);
    PanelController(const Platform& platform, PanelWindow& window);
    ~PanelController();
    PanelController(const PanelController&) = delete;
    PanelController& operator=(const PanelController&) = delete;

    /// How the window is made: a non-activating panel at the pop-up menu level that joins every
    /// Space and shows beside full-screen apps.
    static PanelWindowConfiguration windowConfiguration();

    PanelModel& model() { return *model_; }
    const PanelModel& model() const { return *model_; }

    /// Takes hoverSelects, the text size, number display and theme from `settings`; then, when a
    /// screen is available (the active or the primary one, as `settings.panelScreen` says),
    /// sizes and places the window for the current model and orders it front. Records the
    /// pointer location when the window goes from hidden to shown.
    void show(const Settings& settings);

    /// Selects `index`: an animated move while the window is visible, else an immediate jump.
    void select(int index, HopMotion::SelectionKind kind);

    void orderOut();
    bool isVisible() const;

    /// Pointer location (screen coordinates) when the window last went from hidden to shown;
    /// (0, 0) until then.
    Point mouseWhenShown() const { return mouseWhenShown_; }
    /// The setting hoverSelects as of the last show; true until then.
    bool hoverSelects() const { return hoverSelects_; }

    /// The list's scroll position in points from the top of its content.
    double scrollOffset() const { return scrollOffset_; }

private:
    void modelChanged(PanelModel::Property property);
    /// Lays the contents out for the window's current size and hands them to the window.
    void refresh();
    /// Scrolls the selected row into view with the smallest movement, when it is a listed row.
    void revealSelection(double listHeight);
    double listHeight() const;

    PanelWindow& window_;
    MainQueue& queue_;
    Screens& screens_;
    Pointer& pointer_;
    std::shared_ptr<PanelModel> model_;
    AppIcons icons_;
    Subscription modelSubscription_;
    Point mouseWhenShown_;
    bool hoverSelects_ = true;
    double scrollOffset_ = 0;
    Size contentSize_;
    /// Set while show() writes the model, so the intermediate states are not laid out.
    bool showing_ = false;
};

} // namespace trevlin
