// Cubic Bézier timing curves from (0, 0) to (1, 1), the kind user interfaces use to shape
// animation timing. Every motion in Trevlin (selection pill, menu-bar hop, launch hop) is one of
// the named curves below, evaluated exactly by solving for the curve parameter.
#pragma once

namespace trevlin {

struct CubicBezier {
    // The two inner control points; the end points are fixed at (0, 0) and (1, 1).
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    // y for x. Inputs at or below 0 give 0 and at or above 1 give 1 without solving; a NaN
    // input counts as "not started" so a bad clock never reaches the drawing code as NaN.
    double operator()(double x) const;

    // The curve parameter t whose x coordinate is x: a few Newton steps from t = x, and a
    // bisection when Newton stalls on a flat slope or leaves 0 … 1.
    double parameter(double x) const;

    // Coordinates of the curve at parameter t.
    double xAt(double t) const;
    double yAt(double t) const;

    bool operator==(const CubicBezier&) const = default;

    // The selection pill; y2 above 1 makes it overshoot slightly before settling.
    static const CubicBezier slide;
    // The rising and falling halves of the menu-bar hop.
    static const CubicBezier hopUp;
    static const CubicBezier hopDown;
    // The rising and falling parts of the preferences header's launch hop.
    static const CubicBezier launchUp;
    static const CubicBezier launchDown;
};

inline constexpr CubicBezier CubicBezier::slide{0.2, 0.9, 0.3, 1.12};
inline constexpr CubicBezier CubicBezier::hopUp{0.2, 0.6, 0.4, 1.0};
inline constexpr CubicBezier CubicBezier::hopDown{0.6, 0.0, 0.8, 0.4};
inline constexpr CubicBezier CubicBezier::launchUp{0.2, 0.7, 0.3, 1.0};
inline constexpr CubicBezier CubicBezier::launchDown{0.55, 0.0, 0.9, 0.5};

} // namespace trevlin
