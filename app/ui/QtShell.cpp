// The Qt side of the shell.
#include "ui/QtShell.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace trevlin::ui {

namespace {

// The number is 0 for a widget without a native window, because winId() would create one. Example:
// the panel window's flags (Tool, frameless, stays-on-top, no focus) give untitled, panel, not
// normal level, cannot become key.
OwnWindow describe(QWidget* widget) {
    const Qt::WindowFlags flags = widget->windowFlags();
    OwnWindow w;
    w.number = widget->testAttribute(Qt::WA_WState_Created)
                   ? static_cast<WindowNumber>(widget->winId())
                   : 0;
    w.title = widget->windowTitle().toStdString();
    w.isVisible = widget->isVisible();
    w.isMiniaturized = widget->isMinimized();
    w.isTitled = !(flags & Qt::FramelessWindowHint);
    // A widget counts as a panel only when its window-type bits equal Tool exactly.
    w.isPanel = (flags & Qt::WindowType_Mask) == Qt::Tool;
    w.isNormalLevel = !(flags & Qt::WindowStaysOnTopHint);
    w.canBecomeKey = !(flags & Qt::WindowDoesNotAcceptFocus);
    return w;
}

} // namespace

// --- Application ------------------------------------------------------------------------------

QtApplicationUi::QtApplicationUi(Services services, bool launchedAtLogin)
    : services_(services), launchedAtLogin_(launchedAtLogin) {}

QtApplicationUi::~QtApplicationUi() = default;

std::optional<LaunchEvent> QtApplicationUi::currentLaunchEvent() {
    // The session's autostart entry starts Trevlin with a flag of its own; any other start is
    // the user's.
    if (launchedAtLogin_)
        return LaunchEvent{LaunchEvent::openApplication, LaunchEvent::launchedAsLoginItem};
    return LaunchEvent{LaunchEvent::openApplication, std::nullopt};
}

void QtApplicationUi::installMainMenu(const Menu& menu) {
    // Qt's text fields carry the editing shortcuts themselves, and an accessory program shows
    // no menu bar: the menu is kept, not shown.
    mainMenu_ = menu;
}

void QtApplicationUi::installStatusItem(StatusItem& item) {
    // Installing again replaces the previous item. The callback reads perform at click time, so
    // perform may be set after installation. noTrayLogged_ lives in this object, so the
    // missing-tray message is logged once across reinstalls.
    statusItem_ = std::make_unique<QtStatusItem>(
        item, services_.queue, services_.workspace, services_.log, [this](MenuAction action) {
            if (perform) perform(action);
        },
        noTrayLogged_);
}

void QtApplicationUi::removeStatusItem() {
    statusItem_.reset();
}

void QtApplicationUi::showAboutPanel() {
    if (windows_.about) windows_.about();
}

void QtApplicationUi::alert(const std::string& title, const std::string& text) {
    if (windows_.alert) windows_.alert(title, text);
}

std::optional<WindowNumber> QtApplicationUi::createWindow(const WindowRequest& request) {
    QWidget* window = nullptr;
    // Only these two titles map to window hooks; any other title, or a missing hook, yields
    // nullopt.
    if (request.title == "Trevlin Preferences" && windows_.preferences)
        window = windows_.preferences(request);
    else if (request.title == "Report an Issue" && windows_.report)
        window = windows_.report(request);
    if (!window) return std::nullopt;
    window->setWindowTitle(QString::fromStdString(request.title));
    // Closing hides it; the shell keeps it for the next showing.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // winId() makes sure a native window exists, so this number matches what QtOwnWindows::find
    // compares later.
    return static_cast<WindowNumber>(window->winId());
}

void QtApplicationUi::terminate() {
    // Without a quit function, termination does nothing.
    if (quit) quit();
}

// --- Own windows ------------------------------------------------------------------------------

QtOwnWindows::QtOwnWindows(MainQueue& queue) : queue_(queue) {
    // Losing focus (null) reports nothing. For the focused top-level widget, cancelled
    // subscriptions are removed as they are met. Each live handler is queued with its own copy of
    // the description, so handlers run after this signal returns, in subscription order.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (!focused) return;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() != focused) continue;
            const OwnWindow window = describe(widget);
            for (auto it = subscribers_.begin(); it != subscribers_.end();) {
                if (it->second.first.isCancelled()) {
                    it = subscribers_.erase(it);
                    continue;
                }
                auto handler = it->second.second;
                queue_.async([handler, window] { handler(window); });
                ++it;
            }
        }
    });
}

std::vector<OwnWindow> QtOwnWindows::windows() {
    std::vector<OwnWindow> result;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->testAttribute(Qt::WA_WState_Created)) continue;
        if (widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip) continue;
        result.push_back(describe(widget));
    }
    return result;
}

Cancellable QtOwnWindows::subscribeBecameKey(std::function<void(const OwnWindow&)> handler) {
    // An empty handler gets a default Cancellable and is never stored.
    if (!handler) return {};
    auto handle = Cancellable::make();
    // The increasing sequence key keeps subscribers in insertion order.
    subscribers_.emplace(++sequence_, std::make_pair(handle, std::move(handler)));
    return handle;
}

QWidget* QtOwnWindows::find(WindowNumber window) const {
    // Zero never matches, which mirrors describe's 0 for widgets without a native window. Only
    // created widgets are asked for winId, so the search never creates native windows.
    if (window == 0) return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->testAttribute(Qt::WA_WState_Created) &&
            static_cast<WindowNumber>(widget->winId()) == window)
            return widget;
    return nullptr;
}

bool QtOwnWindows::deminiaturize(WindowNumber window) {
    QWidget* widget = find(window);
    if (!widget) return false;
    widget->showNormal();
    return true;
}

bool QtOwnWindows::makeKeyAndOrderFront(WindowNumber window) {
    QWidget* widget = find(window);
    if (!widget) return false;
    // A minimized window is restored before it is shown, raised and activated; the result is false
    // only when no window has that number.
    if (widget->isMinimized()) widget->showNormal();
    widget->show();
    widget->raise();
    widget->activateWindow();
    return true;
}

bool QtOwnWindows::performClose(WindowNumber window) {
    QWidget* widget = find(window);
    if (!widget) return false;
    // The result is the widget's own answer: false when its close event is ignored.
    return widget->close();
}

} // namespace trevlin::ui
