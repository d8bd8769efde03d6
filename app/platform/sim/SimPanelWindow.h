// The simulated desktop's panel window: keeps what the application asks it to show (its
// configuration, frame, visibility, appearance and the laid-out scene) so tests can read it, and
// lets a script play the user's pointer on its rows and switch the system's appearance.
#pragma once

#include "platform/PanelWindow.h"

#include <cstddef>
#include <optional>

namespace trevlin::sim {

class SimPanelWindow final : public PanelWindow {
public:
    SimPanelWindow() = default;

    // Port.
    void configure(const PanelWindowConfiguration& configuration) override;
    void setHandlers(Handlers handlers) override;
    void setAppearance(std::optional<PanelAppearance> appearance) override;
    ColorScheme effectiveColorScheme() override;
    void setFrame(Rect frame, bool display) override;
    Rect frame() override { return frame_; }
    void orderFrontRegardless() override;
    void orderOut() override;
    bool isVisible() override { return visible_; }
    void setScene(PanelScene scene) override;

    // What was asked for.
    const std::optional<PanelWindowConfiguration>& configuration() const { return configuration_; }
    std::size_t configureCount() const { return configureCount_; }
    const std::optional<PanelAppearance>& appearance() const { return appearance_; }
    bool visible() const { return visible_; }
    Rect currentFrame() const { return frame_; }
    /// The last scene set; it stays after the window is ordered out, as a hidden window keeps
    /// its contents.
    const PanelScene& scene() const { return scene_; }
    std::size_t sceneCount() const { return sceneCount_; }
    std::size_t orderFrontCount() const { return orderFrontCount_; }

    // Script.
    /// The system's appearance, which the window follows while it has none of its own.
    SimPanelWindow& setSystemColorScheme(ColorScheme scheme);
    /// The pointer enters row `index`. Reported only while the window is visible and shows that
    /// row; answers whether it was reported.
    bool hover(int index);
    /// A single click on row `index`, under the same conditions.
    bool click(int index);
    /// The selection highlight the window would draw in a display frame at `at`.
    std::optional<SelectionGeometry> selectionAt(Seconds at) const;

private:
    bool showsRow(int index) const;

    std::optional<PanelWindowConfiguration> configuration_;
    std::size_t configureCount_ = 0;
    Handlers handlers_;
    std::optional<PanelAppearance> appearance_;
    ColorScheme systemScheme_ = ColorScheme::light;
    Rect frame_;
    bool visible_ = false;
    PanelScene scene_;
    std::size_t sceneCount_ = 0;
    std::size_t orderFrontCount_ = 0;
};

} // namespace trevlin::sim
