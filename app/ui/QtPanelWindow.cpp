// Window flags, placement, painting and pointer handling of the panel.
#include "ui/QtPanelWindow.h"

#include "ui/ScreenCoordinates.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace trevlin::ui {

namespace {

// Wall-clock seconds since the system clock's epoch, as a double. It is the clock used when the
// constructor gets an empty function, and currentSelection passes its instant to the selectionAt
// handler.
Seconds systemNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Every platform except Qt's offscreen one counts as having window shapes. The answer decides
// whether resizeEvent sets a mask, whether orderFrontRegardless raises, and whether paintEvent
// leaves the corners to the window shape or has the painter draw them.
bool hasWindowShapes() {
    return QGuiApplication::platformName() != QStringLiteral("offscreen");
}

} // namespace

// The precise timer keeps frame ticks close to the refresh interval. The scheme read here is the
// baseline that changeEvent compares against, so only a later real change is reported.
QtPanelWindow::QtPanelWindow(std::function<Seconds()> clock)
    : QWidget(nullptr), clock_(clock ? std::move(clock) : systemNow) {
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &QtPanelWindow::frameTick);
    lastSystemScheme_ = systemColorScheme();
}

QtPanelWindow::~QtPanelWindow() = default;

// Only the first call does any work; later configurations are ignored, even one with a different
// level. A level above zero adds stays-on-top.
void QtPanelWindow::configure(const PanelWindowConfiguration& configuration) {
    if (configured_) return;
    configured_ = true;
    // Override-redirect: the window manager never manages, decorates, focuses or re-stacks it,
    // which keeps focus where it was and makes a show cost one map. "Stays on top" and the popup
    // type tell compositors what it is; it never takes the keyboard.
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                            Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
    if (configuration.level > 0) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // Every pixel is painted each time: no background erase before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Trevlin"));
    // Created now, once; later shows only map it.
    winId();
    // Before the first show, screen() may be null, and updateFrameInterval then uses the primary
    // screen's rate.
    updateFrameInterval();
}

void QtPanelWindow::prepareFirstShow() {
    if (prepared_) return;
    // prepared_ is set before the warm-up, so warmUp runs at most once.
    prepared_ = true;
    painter_.warmUp();
}

void QtPanelWindow::setHandlers(Handlers handlers) {
    handlers_ = std::move(handlers);
}

void QtPanelWindow::setAppearance(std::optional<PanelAppearance> appearance) {
    // nullopt means "follow the system": effectiveColorScheme then reads the palette, and
    // changeEvent reports palette flips only in this case.
    appearance_ = appearance;
}

ColorScheme QtPanelWindow::systemColorScheme() {
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // The palette's Window colour decides the scheme: a grey with lightness 50 gives dark, and one
    // with lightness 244 gives light.
    return window.lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

ColorScheme QtPanelWindow::effectiveColorScheme() {
    // Any explicit appearance other than vibrantDark counts as light.
    if (appearance_)
        return *appearance_ == PanelAppearance::vibrantDark ? ColorScheme::dark
                                                            : ColorScheme::light;
    return systemColorScheme();
}

void QtPanelWindow::setFrame(Rect frame, bool display) {
    // Origin and size are rounded each on its own, so a fractional origin never adds a pixel.
    const QRectF r = ScreenCoordinates::current().toQt(frame);
    // Example: a converted rect of (10.5, 20.4, 300.4, 199.6) becomes (11, 20, 300, 200).
    const QRect geometry(static_cast<int>(std::lround(r.x())), static_cast<int>(std::lround(r.y())),
                         static_cast<int>(std::lround(r.width())),
                         static_cast<int>(std::lround(r.height())));
    // setGeometry is called only when the rounded rect differs, so a repeated frame causes no move
    // or resize.
    if (geometry != QWidget::geometry()) setGeometry(geometry);
    // A hidden window is not asked to repaint.
    if (display && QWidget::isVisible()) update();
}

Rect QtPanelWindow::frame() {
    return ScreenCoordinates::current().fromQt(QRectF(QWidget::geometry()));
}

void QtPanelWindow::orderFrontRegardless() {
    if (!QWidget::isVisible()) {
        // Clearing the hover on show lets the first move over a row report it, even when it is the
        // row hovered before the hide.
        hovered_.reset();
        show();
    }
    // The window is raised on every call, not only when it is first shown, so it comes back above
    // windows that were stacked over it.
    if (hasWindowShapes()) raise();
}

void QtPanelWindow::orderOut() {
    // The timer is stopped before the hide so no frame ticks run for a hidden window; only
    // setScene starts it again, and only while the window is visible.
    frameTimer_.stop();
    hide();
}

bool QtPanelWindow::isVisible() {
    return QWidget::isVisible();
}

void QtPanelWindow::setScene(PanelScene scene) {
    const bool animating = scene.selectionAnimating;
    painter_.setScene(scene);
    // A new scene replaces any wheel scrolling with the scene's own offset. The old highlight area
    // belongs to the old layout, and the full update below repaints everything anyway.
    scrollOffset_ = painter_.scene().scrollOffset;
    lastSelectionArea_.reset();
    if (animating && QWidget::isVisible()) {
        // A running timer is left alone, keeping its phase. The interval is recomputed only when
        // the timer starts, so a window that moved to another display picks up that display's
        // rate.
        if (!frameTimer_.isActive()) {
            updateFrameInterval();
            frameTimer_.start();
        }
    } else {
        frameTimer_.stop();
    }
    update();
}

void QtPanelWindow::updateFrameInterval() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const double rate = s && s->refreshRate() > 1 ? s->refreshRate() : 60.0;
    frameTimer_.setInterval(std::max(1, static_cast<int>(std::lround(1000.0 / rate))));
}

std::optional<SelectionGeometry> QtPanelWindow::currentSelection() const {
    // With no rows there is no selection at all, and frameTick stops the timer when it sees that.
    // While a move is animating, the handler gives the highlight's position at the clock's
    // instant; otherwise the scene's resting selection is used.
    if (painter_.scene().rows.empty()) return std::nullopt;
    if (painter_.scene().selectionAnimating && handlers_.selectionAt)
        return handlers_.selectionAt(clock_());
    return painter_.scene().selection;
}

void QtPanelWindow::frameTick() {
    // Only the highlight moves: repaint where it was and where it is now.
    const auto selection = currentSelection();
    if (!selection) {
        frameTimer_.stop();
        return;
    }
    const QRectF area = painter_.selectionArea(*selection, scrollOffset_);
    // The dirty rect is the union of the old and new highlight areas, so the trail left behind is
    // cleared. It is clipped to the window so nothing outside the widget is requested.
    QRectF dirty = lastSelectionArea_ ? area.united(*lastSelectionArea_) : area;
    lastSelectionArea_ = area;
    update(dirty.toAlignedRect().intersected(rect()));
}

void QtPanelWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Clipping to the event's region keeps a frameTick repaint limited to its dirty rect.
    painter.setClipRegion(event->region());
    const auto selection = currentSelection();
    // Each paint records the highlight area it drew, so the next tick's union covers it.
    if (selection) lastSelectionArea_ = painter_.selectionArea(*selection, scrollOffset_);
    painter_.paint(painter, selection, scrollOffset_,
                   hasWindowShapes() ? PanelPainter::Corners::cutByWindow
                                     : PanelPainter::Corners::drawn);
    ++paintCount_;
}

QImage QtPanelWindow::snapshot() const {
    // The image is painted at window size whether or not the window is shown. The transparent fill
    // leaves every pixel the painter does not cover, such as the corners, transparent.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter_.paint(painter, currentSelection(), scrollOffset_);
    return image;
}

void QtPanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The offscreen platform (tests, pictures) has no window shapes.
    if (!hasWindowShapes()) return;
    // Rounded corners without a compositor: the window's shape itself is cut.
    QPainterPath outline;
    // The mask is in widget pixels, so it must be rebuilt on every resize. It uses a 12 px corner
    // radius, approximated by a polygon.
    outline.addRoundedRect(QRectF(rect()), 12, 12);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void QtPanelWindow::mouseMoveEvent(QMouseEvent* event) {
    // Hover is reported only when the row under the pointer changes, and nothing is reported when
    // the pointer moves off every row. Coming back onto the same row afterwards reports it again.
    const auto row = painter_.rowAt(event->position(), scrollOffset_);
    if (row == hovered_) return;
    hovered_ = row;
    if (row && handlers_.hover) handlers_.hover(*row);
}

void QtPanelWindow::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release clicks, and it uses the row under the pointer at release time.
    if (event->button() != Qt::LeftButton) return;
    const auto row = painter_.rowAt(event->position(), scrollOffset_);
    if (row && handlers_.click) handlers_.click(*row);
}

void QtPanelWindow::leaveEvent(QEvent* event) {
    // Clearing the hover on leave means re-entering onto the same row reports hover again.
    hovered_.reset();
    QWidget::leaveEvent(event);
}

void QtPanelWindow::wheelEvent(QWheelEvent* event) {
    const double maximum = painter_.maximumScroll();
    // When the content fits, with a maximum of zero or less, the wheel does nothing.
    if (maximum <= 0) return;
    double delta = -event->pixelDelta().y();
    // Touchpads give pixel deltas; otherwise one wheel notch (120 eighths of a degree) becomes
    // 120/120*3*30 = 90 px. The sign is flipped so wheel-down increases the offset. Example:
    // offset 50, maximum 100, one notch down gives 140, clamped to 100.
    if (delta == 0) delta = -event->angleDelta().y() / 120.0 * 3 * 30;
    scrollOffset_ = std::clamp(scrollOffset_ + delta, 0.0, maximum);
    update();
}

void QtPanelWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange && event->type() != QEvent::ApplicationPaletteChange)
        return;
    const ColorScheme now = systemColorScheme();
    // Only a flip between light and dark counts, not every palette change. The baseline is updated
    // even while an explicit appearance is set, but the handler is told only when following the
    // system.
    if (now == lastSystemScheme_) return;
    lastSystemScheme_ = now;
    if (!appearance_ && handlers_.colorSchemeChanged) handlers_.colorSchemeChanged();
}

} // namespace trevlin::ui
