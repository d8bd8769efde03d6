// Qt's event loop for the tests of the Qt platform: one application object for the whole test
// program, a MainQueue on that loop (what the program's own queue does, reduced to what these
// tests need), and a way to let the loop run until something has happened.
#pragma once

#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

namespace trevlin::testing {

/// The application object, created on first use. Nothing here may start a session bus.
inline QCoreApplication& qtApplication() {
    if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "qt_platform_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

/// Runs Qt's loop until `done` holds or `seconds` have passed; whether `done` holds.
inline bool runLoopUntil(const std::function<bool()>& done, double seconds) {
    qtApplication();
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    QTimer wake; // so that waiting for events never outlasts the deadline by much
    wake.start(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

/// Lets the loop run for `seconds`, whatever happens.
inline void runLoopFor(double seconds) {
    runLoopUntil([] { return false; }, seconds);
}

class QtTestQueue final : public MainQueue {
public:
    QtTestQueue() { qtApplication(); }

    Seconds now() const override {
        return static_cast<Seconds>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    }
    void async(std::function<void()> work) override {
        QTimer::singleShot(0, &context_, std::move(work));
    }
    Cancellable asyncAfter(Seconds delay, std::function<void()> work) override {
        Cancellable handle = Cancellable::make();
        QTimer::singleShot(milliseconds(delay), &context_, [handle, work = std::move(work)] {
            if (!handle.isCancelled()) work();
        });
        return handle;
    }
    Cancellable repeating(Seconds interval, std::function<void()> work) override {
        Cancellable handle = Cancellable::make();
        auto* timer = new QTimer(&context_);
        QObject::connect(timer, &QTimer::timeout, &context_,
                         [timer, handle, work = std::move(work)] {
                             if (handle.isCancelled()) {
                                 timer->deleteLater();
                                 return;
                             }
                             work();
                         });
        timer->start(milliseconds(interval));
        return handle;
    }
    Cancellable watchReadable(int fd, std::function<void()> onReadable) override {
        Cancellable handle = Cancellable::make();
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &context_);
        QObject::connect(notifier, &QSocketNotifier::activated, &context_,
                         [notifier, handle, onReadable = std::move(onReadable)] {
                             if (handle.isCancelled()) {
                                 notifier->setEnabled(false);
                                 notifier->deleteLater();
                                 return;
                             }
                             onReadable();
                         });
        return handle;
    }

private:
    static int milliseconds(Seconds seconds) {
        return seconds <= 0 ? 0 : static_cast<int>(seconds * 1000);
    }
    QObject context_; // destroying the queue drops whatever it still has scheduled
};

} // namespace trevlin::testing
