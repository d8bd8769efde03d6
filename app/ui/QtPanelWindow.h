// The switcher panel on screen: one frameless window, created once and reused, that bypasses the
// window manager (override-redirect), stays above everything, never accepts focus and never
// activates Trevlin, so the keyboard stays with the window the user is in. It paints the scene
// the panel controller lays out, runs the selection highlight's frames at the display's refresh
// rate while a move is running (and not otherwise), and reports hover, click and scroll.
#pragma once

#include "platform/PanelWindow.h"
#include "ui/PanelPainter.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

namespace trevlin::ui {

class QtPanelWindow final : public QWidget, public PanelWindow {
    Q_OBJECT

public:
    /// `clock` gives the wall-clock instant of a display frame; the system clock by default.
    explicit QtPanelWindow(std::function<Seconds()> clock = {});
    ~QtPanelWindow() override;

    // Port.
    void configure(const PanelWindowConfiguration& configuration) override;
    void setHandlers(Handlers handlers) override;
    void setAppearance(std::optional<PanelAppearance> appearance) override;
    ColorScheme effectiveColorScheme() override;
    void setFrame(Rect frame, bool display) override;
    Rect frame() override;
    void orderFrontRegardless() override;
    void orderOut() override;
    bool isVisible() override;
    void setScene(PanelScene scene) override;

    /// Loads the fonts and glyph caches a first paint needs (20–30 ms and 4 MB, the first time),
    /// so that the first show costs what every later one does. Only the first call does work;
    /// the program calls it when a switch may be about to begin, not at start-up.
    void prepareFirstShow();

    // For tests and the screenshot tool.
    const PanelPainter& painter() const { return painter_; }
    bool isAnimating() const { return frameTimer_.isActive(); }
    /// Milliseconds between two animation frames: the display's refresh interval.
    int frameInterval() const { return frameTimer_.interval(); }
    double scrollOffset() const { return scrollOffset_; }
    /// Paints finished so far (for measurements: a show has reached the screen once this moves).
    std::uint64_t paintCount() const { return paintCount_; }
    /// What the window shows now, with its rounded corners transparent.
    QImage snapshot() const;
    /// The system's look as the window sees it (its palette), used while it has no appearance.
    static ColorScheme systemColorScheme();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void frameTick();
    void updateFrameInterval();
    std::optional<SelectionGeometry> currentSelection() const;

    std::function<Seconds()> clock_;
    Handlers handlers_;
    std::optional<PanelAppearance> appearance_;
    ColorScheme lastSystemScheme_ = ColorScheme::light;
    PanelPainter painter_;
    QTimer frameTimer_;
    std::optional<QRectF> lastSelectionArea_;
    double scrollOffset_ = 0;
    std::optional<int> hovered_;
    std::uint64_t paintCount_ = 0;
    bool prepared_ = false;
    bool configured_ = false;
};

} // namespace trevlin::ui
