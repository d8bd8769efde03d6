/*
 * Shows the preferences header: the app icon with a dot under it, beside the app name and the
 * version line. The icon is a private `HopIcon` child that never keeps animation state. On each
 * paint it asks the header's `sample` for the pose at the current clock time, and `sample` reads
 * that pose from the state's `launchHop`. A 16 ms frame timer repaints the icon only while the hop
 * is playing. A subscription to the state sends each `launchHop` change to `hopChanged`, which
 * starts or stops the timer and, through `finishLater`, schedules the hop to be marked done. The
 * name's colour is set again whenever the palette changes.
 */
#include "ui/preferences/LaunchHeader.h"

#include "trevlin/BrandColor.h"
#include "ui/about/AppIconArt.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace trevlin::ui {

namespace {

// Room above the icon for the height of the hop.
constexpr int hopRoom = 36;

// The icon and its dot, drawn from the header's current sample.
class HopIcon : public QWidget {
public:
    explicit HopIcon(const LaunchHeader& header, std::function<Seconds()> now)
        : header_(header), now_(std::move(now)) {
        // Width 56; height 36 + 56 + 4 + 5 = 101, which is the room for the hop, the icon, a 4 px
        // gap and the dot.
        setFixedSize(LaunchHeader::iconSize,
                     hopRoom + LaunchHeader::iconSize + 4 + LaunchHeader::dotSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The pose is taken fresh on every paint, so a repaint at any moment shows the right frame
        // without any stored progress.
        const HopMotion::LaunchFrame f = header_.sample(now_());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double size = LaunchHeader::iconSize;
        const double bottom = hopRoom + size;
        // Scaled about the icon's bottom edge, then moved up by the hop.
        p.save();
        // The origin sits at the icon's bottom centre, (28, 92) when `f.y` is 0, so the scale
        // squashes or stretches the icon about its base.
        p.translate(size / 2, bottom + f.y);
        p.scale(f.scaleX, f.scaleY);
        // The target rectangle lies wholly above the origin, so the icon's bottom edge stays on
        // the origin while it scales; asking for the pixmap at the device pixel ratio keeps it
        // sharp on high-density screens.
        p.drawPixmap(QRectF(-size / 2, -size, size, size),
                     AppIconArt::pixmap(LaunchHeader::iconSize, devicePixelRatioF()), QRectF());
        // Restoring first keeps the dot out of the hop's move and scale, so only its opacity
        // changes.
        p.restore();
        QColor dot = palette().color(QPalette::WindowText);
        // The dot follows the text colour at no more than 55% opacity: a `dotOpacity` of 0.5 gives
        // alpha 0.275, and 1.3 is clamped to give 0.55.
        dot.setAlphaF(static_cast<float>(0.55 * std::clamp(f.dotOpacity, 0.0, 1.0)));
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        const double d = LaunchHeader::dotSize;
        // The dot spans y 96 to 101, 4 px below the icon's resting bottom, which exactly fills the
        // widget's fixed height.
        p.drawEllipse(QRectF(size / 2 - d / 2, bottom + 4, d, d));
    }

private:
    const LaunchHeader& header_;
    std::function<Seconds()> now_;
};

QColor brandColor(const BrandColor& c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
}

} // namespace

LaunchHeader::LaunchHeader(AppState& state, const QString& version, std::function<Seconds()> now,
                           QWidget* parent)
    : QWidget(parent), state_(state), now_(std::move(now)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 8);
    row->setSpacing(14);
    // The icon gets a copy of the same clock, so its samples and `finishLater`'s timing use one
    // time base.
    icon_ = new HopIcon(*this, now_);
    icon_->setObjectName("launchIcon");
    row->addWidget(icon_, 0, Qt::AlignBottom);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 12);
    name_ = new QLabel(QStringLiteral("Trevlin"), this);
    name_->setObjectName("appName");
    QFont title = name_->font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setWeight(QFont::DemiBold);
    name_->setFont(title);
    column->addWidget(name_);
    version_ = new QLabel(QStringLiteral("Version ") + version, this);
    version_->setObjectName("version");
    version_->setForegroundRole(QPalette::PlaceholderText);
    // An empty version hides the line rather than showing "Version " alone.
    version_->setVisible(!version.isEmpty());
    column->addWidget(version_);
    row->addLayout(column);
    row->setAlignment(column, Qt::AlignBottom);
    row->addStretch(1);

    frameTimer_.setInterval(frameIntervalMs);
    // The timer only asks the icon to repaint; `hopChanged` decides when it runs.
    connect(&frameTimer_, &QTimer::timeout, icon_, qOverload<>(&QWidget::update));
    // Only `launchHop` changes matter here; the header ignores all other state fields.
    stateSubscription_ = state_.changed.connect([this](AppState::Field field) {
        if (field == AppState::Field::launchHop) hopChanged();
    });
    applyColours();
    // This call also covers a hop that was already playing before the header existed: it starts
    // the frames and schedules the end.
    hopChanged();
}

void LaunchHeader::applyColours() {
    // The name is in the brand's deep colour, the variant that stays readable in dark themes.
    const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
    QPalette namePalette = palette();
    namePalette.setColor(QPalette::WindowText, brandColor(BrandColor::deepText(dark)));
    name_->setPalette(namePalette);
}

void LaunchHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The `name_` check skips a palette change that arrives before the label exists; rereading
    // `palette()` follows theme switches.
    if (event->type() == QEvent::PaletteChange && name_) applyColours();
}

HopMotion::LaunchFrame LaunchHeader::sample(Seconds date) const {
    const LaunchHop& hop = state_.launchHop();
    switch (hop.kind) {
    case LaunchHop::Kind::pending:
        return HopMotion::LaunchFrame::start;
    case LaunchHop::Kind::done:
        return HopMotion::LaunchFrame::finished;
    case LaunchHop::Kind::playing:
        // The hop's elapsed time goes in as milliseconds: at `date` 10.25 with `start` 10.0, that
        // is 250.
        return HopMotion::launchFrame((date - hop.start) * 1000, hop.reduceMotion);
    }
    // This is reached only if `kind` holds a value outside the three listed.
    return HopMotion::LaunchFrame::finished;
}

void LaunchHeader::finishLater(const LaunchHop& hop) {
    if (hop.kind != LaunchHop::Kind::playing) return;
    // `launchDuration` is in milliseconds, so it is divided by 1000 to get seconds.
    const Seconds end = hop.start + HopMotion::launchDuration(hop.reduceMotion) / 1000;
    const Seconds wait = std::max<Seconds>(0, end - now_());
    QPointer<LaunchHeader> self(this);
    // The wait is rounded to the nearest millisecond: 0.6996 s gives 700 ms. The timer's `this`
    // context together with `self` keep the callback from touching a destroyed header.
    QTimer::singleShot(static_cast<int>(wait * 1000 + 0.5), this, [self, hop] {
        // Comparing with the hop the timer was made for stops a stale timer from ending a newer
        // hop.
        if (self && self->state_.launchHop() == hop) self->state_.setLaunchHop(LaunchHop::done());
    });
}

void LaunchHeader::hopChanged() {
    const LaunchHop& hop = state_.launchHop();
    if (hop.kind == LaunchHop::Kind::playing) {
        if (!frameTimer_.isActive()) frameTimer_.start();
        // Every change to a playing hop schedules one more timer; older timers then fail the
        // equality check and do nothing.
        finishLater(hop);
    } else {
        frameTimer_.stop();
    }
    // The final repaint shows the start or finished pose after the timer stops.
    icon_->update();
}

} // namespace trevlin::ui
