// The simulated panel window: a record of what it was asked to show.
#include "platform/sim/SimPanelWindow.h"

#include <algorithm>
#include <utility>

namespace trevlin::sim {

void SimPanelWindow::configure(const PanelWindowConfiguration& configuration) {
    configuration_ = configuration;
    ++configureCount_;
    frame_ = configuration.contentRect;
}

void SimPanelWindow::setHandlers(Handlers handlers) {
    handlers_ = std::move(handlers);
}

void SimPanelWindow::setAppearance(std::optional<PanelAppearance> appearance) {
    appearance_ = appearance;
}

// A window with an appearance of its own ignores the system scheme: vibrantDark gives dark and any
// other appearance gives light; with none set, the last scheme passed to setSystemColorScheme is
// used, light until then.
ColorScheme SimPanelWindow::effectiveColorScheme() {
    if (!appearance_) return systemScheme_;
    return *appearance_ == PanelAppearance::vibrantDark ? ColorScheme::dark : ColorScheme::light;
}

void SimPanelWindow::setFrame(Rect frame, bool) {
    frame_ = frame;
}

void SimPanelWindow::orderFrontRegardless() {
    visible_ = true;
    ++orderFrontCount_;
}

void SimPanelWindow::orderOut() {
    visible_ = false;
}

void SimPanelWindow::setScene(PanelScene scene) {
    scene_ = std::move(scene);
    ++sceneCount_;
}

SimPanelWindow& SimPanelWindow::setSystemColorScheme(ColorScheme scheme) {
    // Worked out before systemScheme_ is overwritten. The handler fires only when the effective
    // scheme really moves: light to dark with no appearance set fires, while the same change under
    // an own appearance stays silent but is still stored, so clearing the appearance later picks
    // it up.
    const bool changes = scheme != systemScheme_ && !appearance_;
    systemScheme_ = scheme;
    if (changes && handlers_.colorSchemeChanged) handlers_.colorSchemeChanged();
    return *this;
}

bool SimPanelWindow::showsRow(int index) const {
    // Rows are matched by their own index field, not by their position in scene_.rows, and a
    // hidden window matches none.
    return visible_ && std::any_of(scene_.rows.begin(), scene_.rows.end(),
                                   [index](const SceneRow& row) { return row.index == index; });
}

bool SimPanelWindow::hover(int index) {
    if (!showsRow(index)) return false;
    if (handlers_.hover) handlers_.hover(index);
    return true;
}

bool SimPanelWindow::click(int index) {
    if (!showsRow(index)) return false;
    if (handlers_.click) handlers_.click(index);
    return true;
}

std::optional<SelectionGeometry> SimPanelWindow::selectionAt(Seconds at) const {
    // With no selectionAt handler installed there is no highlight to report.
    if (!handlers_.selectionAt) return std::nullopt;
    return handlers_.selectionAt(at);
}

} // namespace trevlin::sim
