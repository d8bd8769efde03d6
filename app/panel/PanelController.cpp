// Panel window configuration, placement and the flow of model changes into the window.
#include "panel/PanelController.h"

#include "panel/PanelGeometry.h"
#include "panel/PanelView.h"
#include "panel/SelectionLayer.h"

#include <algorithm>
#include <utility>

namespace trevlin {

PanelWindowConfiguration PanelController::windowConfiguration() {
    // The defaults of the configuration are this panel's values; spelled out where they matter.
    PanelWindowConfiguration c;
    c.contentRect = Rect{};
    c.styleMask = 128;          // non-activating panel, nothing else
    c.level = 101;              // pop-up menu level
    c.collectionBehavior = 265; // all Spaces + transient + full-screen auxiliary
    c.material = 13;            // HUD window
    c.cornerRadius = 12;
    return c;
}

PanelController::PanelController(PanelWindow& window, MainQueue& queue, Workspace& workspace,
                                 Screens& screens, Pointer& pointer)
    : window_(window), queue_(queue), screens_(screens), pointer_(pointer),
      model_(PanelModel::create(queue, workspace)), icons_(workspace) {
    window_.configure(windowConfiguration());

    // The window may outlive this controller in principle; its handlers hold the model weakly
    // and the destructor takes them back.
    std::weak_ptr<PanelModel> weak = model_;
    PanelWindow::Handlers handlers;
    handlers.hover = [weak](int index) {
        if (auto model = weak.lock()) model->onHover(index);
    };
    handlers.click = [weak](int index) {
        if (auto model = weak.lock()) model->onClick(index);
    };
    handlers.selectionAt = [this](Seconds at) -> std::optional<SelectionGeometry> {
        if (model_->items().empty()) return std::nullopt;
        const double stackWidth = std::max(0.0, contentSize_.width - 2 * PanelGeometry::listMargin);
        return SelectionLayer{*model_, model_->metrics(), stackWidth}.frame(at);
    };
    handlers.colorSchemeChanged = [this] { refresh(); };
    window_.setHandlers(std::move(handlers));

    modelSubscription_ =
        model_->observe([this](const PanelModel::Property& property) { modelChanged(property); });
}

PanelController::PanelController(const Platform& platform, PanelWindow& window)
    : PanelController(window, platform.mainQueue, platform.workspace, platform.screens,
                      platform.pointer) {}

PanelController::~PanelController() {
    window_.setHandlers({});
}

bool PanelController::isVisible() const {
    return window_.isVisible();
}

void PanelController::orderOut() {
    window_.orderOut();
}

void PanelController::select(int index, HopMotion::SelectionKind kind) {
    if (window_.isVisible())
        model_->moveSelection(index, kind);
    else
        model_->setSelection(index);
}

void PanelController::show(const Settings& settings) {
    showing_ = true;
    hoverSelects_ = settings.hoverSelects;
    model_->setTextSize(settings.textSize);
    model_->setShowsNumbers(!settings.numberModifiers.empty());
    showing_ = false;

    switch (settings.theme) {
    case Theme::dark:
        window_.setAppearance(PanelAppearance::vibrantDark);
        break;
    case Theme::light:
        window_.setAppearance(PanelAppearance::vibrantLight);
        break;
    case Theme::automatic:
        window_.setAppearance(std::nullopt);
        break;
    }

    std::optional<Screen> screen;
    if (settings.panelScreen == PanelScreen::active) screen = screens_.mainScreen();
    if (!screen) {
        auto all = screens_.screens();
        if (!all.empty()) screen = all.front();
    }
    // Without a screen nothing is shown; the switcher still works from the keyboard.
    if (!screen) return;

    const PanelMetrics metrics = model_->metrics();
    const double content =
        PanelGeometry::contentHeight(metrics, model_->items().size(),
                                     model_->leadTitle().has_value(), model_->showsSearchField());
    const Rect frame = PanelGeometry::frame(screen->visibleFrame, content,
                                            model_->showsSearchField(), settings.panelWidth);

    if (!window_.isVisible()) mouseWhenShown_ = pointer_.location();
    window_.setFrame(frame, true);
    window_.orderFrontRegardless();
    contentSize_ = frame.size;
    // A new height can hide the selected row; bring it back into view.
    revealSelection(listHeight());
    refresh();
}

double PanelController::listHeight() const {
    const double field =
        model_->showsSearchField() ? PanelGeometry::fieldHeight(model_->metrics()) : 0.0;
    return std::max(0.0, contentSize_.height - field);
}

void PanelController::revealSelection(double viewport) {
    const int selection = model_->selection();
    if (selection < 0 || static_cast<std::size_t>(selection) >= model_->items().size()) return;
    const double h = model_->metrics().rowHeight();
    const double top = PanelGeometry::listMargin + model_->rowTop(selection);
    scrollOffset_ = std::max(0.0, PanelGeometry::reveal(scrollOffset_, top, h, viewport));
}

void PanelController::modelChanged(PanelModel::Property property) {
    if (property == PanelModel::Property::selection) revealSelection(listHeight());
    // A hidden window is laid out when it is next shown; show() lays out once at its end.
    if (showing_ || !window_.isVisible()) return;
    refresh();
}

void PanelController::refresh() {
    PanelViewContext context;
    context.size = contentSize_;
    context.colorScheme = window_.effectiveColorScheme();
    context.scrollOffset = scrollOffset_;
    context.now = queue_.now();
    PanelScene scene = PanelView(*model_).layout(context, icons_);
    scrollOffset_ = scene.scrollOffset;
    window_.setScene(std::move(scene));
}

} // namespace trevlin
