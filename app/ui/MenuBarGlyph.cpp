// The hop's frames: idle pose → the idle image, a pose at rest with another opacity → the idle
// image faded, anything else → that pose drawn. The hop ends once its duration has passed.
#include "ui/MenuBarGlyph.h"

#include <utility>

namespace trevlin::ui {

std::shared_ptr<MenuBarGlyph> MenuBarGlyph::create(MainQueue& queue, Workspace& workspace,
                                                   Sink sink) {
    // Token is private, so only create can build a glyph; owning it by shared_ptr lets
    // hopAfterSwitch hand the timer a weak_ptr.
    auto glyph = std::make_shared<MenuBarGlyph>(Token{}, queue, workspace, std::move(sink));
    glyph->show(glyph->restingKind());
    return glyph;
}

MenuBarGlyph::MenuBarGlyph(Token, MainQueue& queue, Workspace& workspace, Sink sink)
    : queue_(queue), workspace_(workspace), sink_(std::move(sink)) {}

MenuBarGlyph::~MenuBarGlyph() {
    if (timer_) timer_->cancel();
}

MenuBarGlyph::Image::Kind MenuBarGlyph::restingKind() const {
    return alert_ == MenuBarAlert::normal ? Image::Kind::idle : Image::Kind::warning;
}

void MenuBarGlyph::show(Image::Kind kind, HopMotion::GlyphFrame pose) {
    Image image{kind, pose, description_.value_or("Trevlin")};
    // hasShown_ makes the very first show reach the sink even when it equals the
    // default-constructed shown_.
    if (image == shown_ && hasShown_) return;
    shown_ = image;
    hasShown_ = true;
    if (sink_) sink_(shown_);
}

void MenuBarGlyph::hopAfterSwitch() {
    if (alert_ != MenuBarAlert::normal) return;
    // A running hop is cut short, so a quick second switch starts a fresh hop from its first
    // frame.
    finishHop();
    hop_ = Hop{nextDirection_, queue_.now(), workspace_.reduceMotion()};
    nextDirection_ = HopMotion::reversed(nextDirection_);
    std::weak_ptr<MenuBarGlyph> weak = weak_from_this();
    // The callback holds only a weak pointer, so a tick that comes after the glyph is gone does
    // nothing.
    timer_ = queue_.repeating(frameInterval, [weak] {
        if (auto self = weak.lock()) self->tick();
    });
    tick();
}

void MenuBarGlyph::tick() {
    if (!hop_) return;
    // now() counts seconds and the motion counts milliseconds: 0.25 s after the start gives 250.
    const double elapsed = (queue_.now() - hop_->start) * 1000.0;
    if (elapsed >= HopMotion::glyphDuration(hop_->reduceMotion)) {
        finishHop();
        show(restingKind());
        return;
    }
    const HopMotion::GlyphFrame pose =
        HopMotion::glyphFrame(elapsed, hop_->direction, hop_->reduceMotion);
    // The idle pose reuses the idle image, and a resting pose with another opacity becomes a faded
    // image; only the poses in between are drawn.
    if (pose == HopMotion::glyphIdle)
        show(Image::Kind::idle);
    else if (pose.isAtRest())
        show(Image::Kind::faded, pose);
    else
        show(Image::Kind::drawn, pose);
}

void MenuBarGlyph::finishHop() {
    if (timer_) timer_->cancel();
    timer_.reset();
    hop_.reset();
}

void MenuBarGlyph::setAlert(MenuBarAlert alert, std::optional<std::string> description) {
    // The early return keeps repeated calls from showing the same image again.
    if (alert == alert_ && description == description_) return;
    alert_ = alert;
    description_ = std::move(description);
    if (alert_ != MenuBarAlert::normal) finishHop();
    // During a hop (possible only while the alert is normal) the next tick shows the frame, so
    // nothing is shown here.
    if (!hop_) show(restingKind());
}

} // namespace trevlin::ui
