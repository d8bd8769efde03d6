// Shared pieces of the tests of the preferences, report, about and alert windows: one
// QApplication on the offscreen platform for the whole test program, and stand-ins for the
// keyboard's recording mode and the login item.
#pragma once

#include "platform/sim/UsKeyboardLayout.h"
#include "shell/AppState.h"
#include "trevlin/MemoryDefaults.h"
#include "ui/preferences/LoginItem.h"
#include "ui/preferences/PreferencesServices.h"
#include "ui/preferences/ShortcutRecorder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace trevlin::ui::testing {

/// The application object every widget test needs, made once: offscreen, with no session bus.
inline QApplication& application() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own global objects may already be gone, and a QApplication
    // torn down after them crashes.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

/// Runs what was queued on the event loop (deferred refreshes, single-shot timers due now).
inline void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

/// Runs the event loop for `ms` milliseconds of real time (timers fire, files are watched).
inline void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

/// A key press and release sent to `widget` the way the window system delivers it (through the
/// application's event filters).
inline void keyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
}

/// The switcher controller's recording contract: one recording at a time, a new one cancels the
/// one running; the test finishes it with `finish`.
class FakeRecorder final : public ShortcutRecorder {
public:
    void beginRecording(Completion completion) override {
        ++begun;
        if (pending) std::exchange(pending, nullptr)(RecordResult::cancel());
        pending = std::move(completion);
    }
    bool isRecording() const { return static_cast<bool>(pending); }
    void finish(const RecordResult& result) {
        if (pending) std::exchange(pending, nullptr)(result);
    }
    Completion pending;
    int begun = 0;
};

class FakeLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    Failure setEnabled(bool on) override {
        ++calls;
        if (refusal) return refusal;
        enabled = on;
        return std::nullopt;
    }
    bool enabled = false;
    std::optional<std::string> refusal;
    int calls = 0;
};

/// The services of a preferences window over an in-memory preferences domain.
struct PreferencesFixture {
    PreferencesFixture() { application(); }

    PreferencesServices services() {
        PreferencesServices s{state, defaults, recorder, loginItem, layout, "1.4.2"};
        s.showReportIssue = [this] { ++reportRequests; };
        s.quit = [this] { ++quitRequests; };
        s.openAccessibilitySettings = [this] { ++accessibilityRequests; };
        s.now = [this] { return now; };
        return s;
    }

    AppState state;
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    FakeRecorder recorder;
    FakeLoginItem loginItem;
    sim::UsKeyboardLayout layout;
    double now = 1000;
    int reportRequests = 0;
    int quitRequests = 0;
    int accessibilityRequests = 0;
};

} // namespace trevlin::ui::testing
