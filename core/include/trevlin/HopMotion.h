// Pure motion of Trevlin's animations as functions of elapsed milliseconds: the slide of the
// selection pill, the hop of the ball in the menu-bar icon after a switch, and the one-time
// launch hop of the app icon in the preferences header. Nothing here keeps state or owns a
// timer; callers keep the start instant, ask for a frame and draw it. Reduced motion is decided
// by the callers and passed in.
#pragma once

#include "trevlin/CubicBezier.h"

namespace trevlin::HopMotion {

enum class SelectionKind {
    slide,     // a single step or a jump
    keyRepeat, // a step produced by an auto-repeating key
};

enum class GlyphDirection { right, left };

// The menu-bar icon's first hop goes right; each later hop goes the other way.
inline constexpr GlyphDirection firstDirection = GlyphDirection::right;

constexpr GlyphDirection reversed(GlyphDirection direction) {
    return direction == GlyphDirection::right ? GlyphDirection::left : GlyphDirection::right;
}

struct GlyphPoint {
    double x = 0;
    double y = 0;
    bool operator==(const GlyphPoint&) const = default;
};

// One drawing state of the menu-bar icon, in the icon's 64-unit box with y growing downward.
struct GlyphFrame {
    double ballX = 0; // ball centre
    double ballY = 0;
    double scaleX = 1; // ball squash
    double scaleY = 1;
    double opacity = 1; // the whole icon
    double leftPadOpacity = 0;
    double rightPadOpacity = 0;

    bool operator==(const GlyphFrame&) const = default;

    // The ball and pads are where the idle icon has them; opacity is left out so a reduced-motion
    // fade still counts as at rest and can be drawn as the normal icon faded.
    bool isAtRest() const;
};

// Geometry of the icon in units of a 64 × 64 box.
namespace Glyph {
inline constexpr double box = 64;
inline constexpr double ballRadius = 10;
inline constexpr double restX = 38.8;
inline constexpr double restY = 15.4;
inline constexpr double travel = 10;
inline constexpr double apexY = 12;
inline constexpr double padWidth = 19;
inline constexpr double padHeight = 14;
inline constexpr double padCornerRadius = 4.5;
inline constexpr double padTop = 43;
inline constexpr double leftPadX = 3;
inline constexpr double rightPadX = 42;
inline constexpr double leftPadOpacity = 0.5;
inline constexpr double rightPadOpacity = 1;
inline constexpr GlyphPoint arcStart{12.5, 37};
inline constexpr GlyphPoint arcControl{38, -8};
inline constexpr GlyphPoint arcEnd{51.5, 37};
inline constexpr double arcWidth = 6;
} // namespace Glyph

// The icon's idle pose.
inline constexpr GlyphFrame glyphIdle{Glyph::restX,          Glyph::restY,          1, 1, 1,
                                      Glyph::leftPadOpacity, Glyph::rightPadOpacity};

// One pose of the launch hop of the app icon.
struct LaunchFrame {
    double y = 0; // vertical offset, negative is up
    double scaleX = 1;
    double scaleY = 1;
    double dotOpacity = 0;

    bool operator==(const LaunchFrame&) const = default;

    static const LaunchFrame start;
    static const LaunchFrame finished;
};

inline constexpr LaunchFrame LaunchFrame::start{0, 1, 1, 0};
inline constexpr LaunchFrame LaunchFrame::finished{0, 1, 1, 1};

// Duration in milliseconds of a pill move over rowsMoved rows: 120 for key repeat; otherwise
// 180, 220 or 260 for one (or zero), two, or three and more rows.
double selectionDuration(int rowsMoved, SelectionKind kind);

// Progress of a pill move at elapsed milliseconds: 0 at the start, 1 at the end, rising to about
// 1.03 in between. Uses the same duration as selectionDuration.
double selectionProgress(double at, int rowsMoved, SelectionKind kind);

// Hop height 0 → 1 → 0 for x in 0 … 1, peaking at x = apex.
double lift(double x, double apex);

// Milliseconds a menu-bar hop lasts.
double glyphDuration(bool reduceMotion);

// The menu-bar icon at elapsed milliseconds of a hop.
GlyphFrame glyphFrame(double at, GlyphDirection direction, bool reduceMotion);

// Milliseconds the launch hop lasts.
double launchDuration(bool reduceMotion);

// The launch hop at elapsed milliseconds.
LaunchFrame launchFrame(double at, bool reduceMotion);

} // namespace trevlin::HopMotion
