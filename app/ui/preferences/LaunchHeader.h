// LaunchHeader: the top of the preferences window: the app icon, which hops once on the first
// showing of Preferences in a run, with a small dot under it, beside "Trevlin" and the version.
// The hop is the launch frame of the hop motion sampled from the state's `launchHop`; the header
// redraws on every animation frame while the hop plays and not at all otherwise, and marks the
// hop done 0.7 s after its start (0.12 s with reduced motion).
#pragma once

// moc reads only the class declarations; the C++20 headers below are beyond its parser.
#ifndef Q_MOC_RUN
#include "shell/AppState.h"
#include "trevlin/HopMotion.h"
#endif

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;

namespace trevlin::ui {

class LaunchHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconSize = 56;
    static constexpr int dotSize = 5;
    static constexpr int frameIntervalMs = 16;

    LaunchHeader(AppState& state, const QString& version, std::function<Seconds()> now,
                 QWidget* parent = nullptr);

    /// The pose at `date`: the start pose while pending, the finished pose once done.
    HopMotion::LaunchFrame sample(Seconds date) const;
    /// Schedules the hop's end: 0.7 s (0.12 s) after its start, at once if that has passed; then
    /// marks it done if it is still this same hop.
    void finishLater(const LaunchHop& hop);

    bool isAnimating() const { return frameTimer_.isActive(); }
    QLabel* nameLabel() const { return name_; }
    QLabel* versionLabel() const { return version_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void hopChanged();
    void applyColours();

    AppState& state_;
    std::function<Seconds()> now_;
    QWidget* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* version_ = nullptr;
    QTimer frameTimer_;
    Subscription stateSubscription_;
};

} // namespace trevlin::ui
