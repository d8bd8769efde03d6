// Motion curves of the selection pill, the menu-bar hop and the launch hop.
#include "trevlin/HopMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trevlin::HopMotion {

namespace {

constexpr double glyphMilliseconds = 250;
constexpr double reducedMilliseconds = 120;
constexpr double launchMilliseconds = 700;
constexpr double glyphApex = 0.448;
constexpr double squashStart = 0.85;
constexpr double squashAmount = 0.12;
constexpr double launchRise = 34;

double clamp01(double value) {
    return std::min(std::max(value, 0.0), 1.0);
}

} // namespace

bool GlyphFrame::isAtRest() const {
    return ballX == glyphIdle.ballX && ballY == glyphIdle.ballY && scaleX == glyphIdle.scaleX &&
           scaleY == glyphIdle.scaleY && leftPadOpacity == glyphIdle.leftPadOpacity &&
           rightPadOpacity == glyphIdle.rightPadOpacity;
}

double selectionDuration(int rowsMoved, SelectionKind kind) {
    if (kind == SelectionKind::keyRepeat) return 120;
    return 140 + 40 * std::min(std::max(rowsMoved, 1), 3);
}

double selectionProgress(double at, int rowsMoved, SelectionKind kind) {
    const double duration = selectionDuration(rowsMoved, kind);
    double x = 0;
    if (!(at > 0)) {
        x = 0;
    } else if (at > duration) {
        x = 1;
    } else {
        x = at / duration;
    }
    // Key repeat uses the same curve, only shorter, so a held key gives quick even slides.
    return CubicBezier::slide(x);
}

double lift(double x, double apex) {
    if (!(x > 0) || x >= 1) return 0;
    if (x < apex) return CubicBezier::hopUp(x / apex);
    return 1 - CubicBezier::hopDown((x - apex) / (1 - apex));
}

double glyphDuration(bool reduceMotion) {
    return reduceMotion ? reducedMilliseconds : glyphMilliseconds;
}

GlyphFrame glyphFrame(double at, GlyphDirection direction, bool reduceMotion) {
    if (reduceMotion) {
        // No travel: the resting icon dips to half opacity at mid-way and comes back.
        GlyphFrame frame = glyphIdle;
        if (at > 0 && at < reducedMilliseconds) {
            frame.opacity = 1 - 0.5 * (1 - std::fabs(2 * at / reducedMilliseconds - 1));
        }
        return frame;
    }
    if (!(at > 0) || at >= glyphMilliseconds) return glyphIdle;

    const double x = at / glyphMilliseconds;
    const double h = lift(x, glyphApex);
    // A short bounce on landing: half a sine over the last 15 % of the hop.
    double s = 0;
    if (x > squashStart && x < 1) {
        s = squashAmount * std::sin((x - squashStart) * std::numbers::pi / (1 - squashStart));
    }
    GlyphFrame frame = glyphIdle;
    const double sideways = Glyph::travel * h;
    frame.ballX =
        direction == GlyphDirection::right ? Glyph::restX + sideways : Glyph::restX - sideways;
    // y grows downward: the ball rises to apexY and dips below rest while it squashes.
    frame.ballY = Glyph::restY + h * (Glyph::apexY - Glyph::restY) + Glyph::ballRadius * s;
    frame.scaleX = 1 + s;
    frame.scaleY = 1 - s;
    return frame;
}

double launchDuration(bool reduceMotion) {
    return reduceMotion ? reducedMilliseconds : launchMilliseconds;
}

LaunchFrame launchFrame(double at, bool reduceMotion) {
    if (reduceMotion) {
        if (!(at > 0)) return LaunchFrame::start;
        return LaunchFrame{0, 1, 1, clamp01(at / reducedMilliseconds)};
    }
    const double e = at > 0 ? at : 0;
    LaunchFrame frame{0, 1, 1, clamp01((e - 500) / 200)};
    if (e < 220) {
        frame.y = -launchRise * CubicBezier::launchUp(e / 220);
    } else if (e < 400) {
        frame.y = -launchRise * (1 - CubicBezier::launchDown((e - 220) / 180));
    } else if (e < 490) {
        // Landing squash: wider and flatter for 90 ms.
        const double k = std::sin((e - 400) * std::numbers::pi / 90);
        frame.scaleX = 1 + 0.06 * k;
        frame.scaleY = 1 - 0.07 * k;
    }
    return frame;
}

} // namespace trevlin::HopMotion
