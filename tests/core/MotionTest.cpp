// Timing curves and the poses of the selection pill, menu-bar hop and launch hop.
#include "trevlin/CubicBezier.h"
#include "trevlin/HopMotion.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace trevlin {
namespace {

using namespace HopMotion;

// Quiet NaN stands for a broken time value; the functions below must map it to a start or idle
// pose rather than pass it on.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(CubicBezier, EndPointsAndTheDiagonalCurve) {
    const CubicBezier diagonal{0, 0, 1, 1};
    EXPECT_NEAR(diagonal(0.5), 0.5, 1e-9);
    // For each built-in curve, input below 0 gives 0, input above 1 gives 1, and NaN reads as 0.
    for (const CubicBezier& curve : {CubicBezier::slide, CubicBezier::hopUp, CubicBezier::hopDown,
                                     CubicBezier::launchUp, CubicBezier::launchDown}) {
        EXPECT_EQ(curve(0), 0);
        EXPECT_EQ(curve(1), 1);
        EXPECT_EQ(curve(-3), 0);
        EXPECT_EQ(curve(7), 1);
        EXPECT_EQ(curve(nan), 0);
    }
}

TEST(CubicBezier, SlideOvershootsAndSettles) {
    // The slide curve has already passed 1 at the halfway point, while at 0.48 it is still just
    // under it.
    EXPECT_NEAR(CubicBezier::slide(0.5), 1.0031, 1e-4);
    EXPECT_LT(CubicBezier::slide(0.48), 1.0); // passes 1 just before the middle
    double peak = 0;
    double peakX = 0;
    // Sampling 1001 evenly spaced points finds the overshoot peak of about 3 percent near x =
    // 0.70, before the curve settles back to 1 at x = 1.
    for (int i = 0; i <= 1000; ++i) {
        const double value = CubicBezier::slide(i / 1000.0);
        if (value > peak) {
            peak = value;
            peakX = i / 1000.0;
        }
    }
    EXPECT_NEAR(peak, 1.0301, 1e-4);
    EXPECT_NEAR(peakX, 0.70, 0.01);
}

// The solver must land on the asked x whichever path it takes: curves with a flat slope at the
// start ({0, 0, 1, 1} near 0) or in the middle ({1, 0, 0, 1} near 0.5) defeat Newton and need
// the bisection.
TEST(CubicBezier, ParameterSolvesForXOnEveryPath) {
    const CubicBezier curves[] = {
        CubicBezier::slide,      CubicBezier::hopUp, CubicBezier::hopDown, CubicBezier::launchUp,
        CubicBezier::launchDown, {0, 0, 1, 1},       {1, 0, 0, 1},         {0.9, 0.1, 0.95, 0.2}};
    // The sample x values crowd around 0 and 0.5, where the flat slopes of the diagonal and of {1,
    // 0, 0, 1} lie, and reach to just below 1. Each solved t must stay in [0, 1] and map back to x
    // within 1e-9.
    const double xs[] = {1e-8, 0.001, 0.1, 0.3, 0.4999, 0.5, 0.5001, 0.7, 0.9, 0.999999};
    for (const CubicBezier& curve : curves) {
        for (const double x : xs) {
            const double t = curve.parameter(x);
            EXPECT_GE(t, 0.0);
            EXPECT_LE(t, 1.0);
            EXPECT_NEAR(curve.xAt(t), x, 1e-9) << "curve " << curve.x1 << "," << curve.y1 << ","
                                               << curve.x2 << "," << curve.y2 << " at " << x;
        }
    }
    // On the diagonal curve y(t) equals x(t), so the mapped value is x itself.
    EXPECT_NEAR(CubicBezier({0, 0, 1, 1})(1e-8), 1e-8, 1e-12);
}

TEST(HopMotion, SelectionDuration) {
    struct Case {
        int rows;
        SelectionKind kind;
        double duration;
    };
    // A slide lasts 180 ms for one row or fewer, negative counts included, and 40 ms more per
    // extra row, up to 260 ms from three rows on. Key-repeat moves always take 120 ms.
    const Case cases[] = {
        {0, SelectionKind::slide, 180},     {1, SelectionKind::slide, 180},
        {-4, SelectionKind::slide, 180},    {2, SelectionKind::slide, 220},
        {3, SelectionKind::slide, 260},     {9, SelectionKind::slide, 260},
        {9, SelectionKind::keyRepeat, 120}, {0, SelectionKind::keyRepeat, 120},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selectionDuration(c.rows, c.kind), c.duration) << c.rows;
    }
}

TEST(HopMotion, SelectionProgressFollowsTheSlideOverTheDuration) {
    // Elapsed time at or below zero, or NaN, gives progress 0. At or past the duration it gives
    // exactly 1, not an overshoot value.
    EXPECT_EQ(selectionProgress(-5, 1, SelectionKind::slide), 0);
    EXPECT_EQ(selectionProgress(0, 1, SelectionKind::slide), 0);
    EXPECT_EQ(selectionProgress(nan, 1, SelectionKind::slide), 0);
    EXPECT_EQ(selectionProgress(10000, 1, SelectionKind::slide), 1);
    EXPECT_EQ(selectionProgress(180, 1, SelectionKind::slide), 1);
    // Both kinds share the curve; the duration alone scales it.
    EXPECT_NEAR(selectionProgress(90, 1, SelectionKind::slide), 1.0031, 1e-4);
    // Three rows last 260 ms, so 130 ms is the halfway point and gives the same 1.0031. Key repeat
    // lasts 120 ms, so 60 ms does too.
    EXPECT_NEAR(selectionProgress(130, 3, SelectionKind::slide), 1.0031, 1e-4);
    EXPECT_NEAR(selectionProgress(60, 3, SelectionKind::keyRepeat), 1.0031, 1e-4);
    // 100 of 180 ms is about 0.556 along the curve, past the middle and nearer the peak, which
    // gives about 1.0172.
    EXPECT_NEAR(selectionProgress(100, 1, SelectionKind::slide), 1.01718, 1e-4);
}

TEST(HopMotion, LiftRisesToTheApexAndFalls) {
    // The second argument places the apex. Lift climbs along hopUp over [0, apex], falls along an
    // inverted hopDown over [apex, 1], and is 0 outside that span.
    EXPECT_NEAR(lift(0.448, 0.448), 1, 1e-9);
    EXPECT_EQ(lift(0, 0.448), 0);
    EXPECT_EQ(lift(1, 0.448), 0);
    EXPECT_EQ(lift(-0.2, 0.448), 0);
    EXPECT_EQ(lift(1.2, 0.448), 0);
    // 0.224 is half of 0.448, so the rise is hopUp at 0.5. Likewise, 0.724 is 0.448 plus half of
    // the remaining 0.552, so the fall is 1 - hopDown(0.5).
    EXPECT_NEAR(lift(0.224, 0.448), CubicBezier::hopUp(0.5), 1e-12);
    EXPECT_NEAR(lift(0.724, 0.448), 1 - CubicBezier::hopDown(0.5), 1e-12);
}

TEST(HopMotion, GlyphHopTravelsInItsDirection) {
    // 112 ms of the 250 ms hop is 0.448, the apex, so both directions sit at the top. Their x
    // positions mirror each other, 10 points either side of 38.8.
    const GlyphFrame right = glyphFrame(112, GlyphDirection::right, false);
    EXPECT_NEAR(right.ballX, 48.8, 1e-6);
    EXPECT_NEAR(right.ballY, 12, 1e-6);
    const GlyphFrame left = glyphFrame(112, GlyphDirection::left, false);
    EXPECT_NEAR(left.ballX, 28.8, 1e-6);
    EXPECT_NEAR(left.ballY, 12, 1e-6);
    EXPECT_FALSE(right.isAtRest());
    EXPECT_EQ(right.opacity, 1);
    // Travelling right, the left pad shows at half opacity and the right pad at full.
    EXPECT_EQ(right.leftPadOpacity, 0.5);
    EXPECT_EQ(right.rightPadOpacity, 1);
}

TEST(HopMotion, GlyphSquashesOnLanding) {
    // x = 0.925 is the middle of the landing bounce, where the squash peaks at 0.12.
    const GlyphFrame frame = glyphFrame(231.25, GlyphDirection::right, false);
    EXPECT_NEAR(frame.scaleX, 1.12, 1e-9);
    EXPECT_NEAR(frame.scaleY, 0.88, 1e-9);
    EXPECT_NEAR(frame.ballX, 42.4394, 1e-3);
    EXPECT_NEAR(frame.ballY, 15.3626, 1e-3);
    // Before the bounce there is no squash.
    const GlyphFrame rising = glyphFrame(50, GlyphDirection::right, false);
    EXPECT_EQ(rising.scaleX, 1);
    EXPECT_EQ(rising.scaleY, 1);
}

TEST(HopMotion, GlyphIsIdleOutsideTheHop) {
    // Before the hop, at its start, at its 250 ms end, past it and at NaN, the glyph is exactly
    // the idle frame.
    for (const double at : {-10.0, 0.0, 250.0, 400.0, nan}) {
        EXPECT_EQ(glyphFrame(at, GlyphDirection::left, false), glyphIdle) << at;
    }
    EXPECT_TRUE(glyphIdle.isAtRest());
    EXPECT_EQ(glyphDuration(false), 250);
    EXPECT_EQ(glyphDuration(true), 120);
}

TEST(HopMotion, ReducedMotionFadesAtRest) {
    struct Case {
        double at;
        double opacity;
    };
    // With reduced motion the hop becomes a 120 ms opacity dip. Opacity falls to 0.75 at 30 ms and
    // 0.5 at 60 ms, then returns to 1 by 120 ms, while the glyph never leaves its rest pose.
    const Case cases[] = {{0, 1}, {30, 0.75}, {60, 0.5}, {90, 0.75}, {120, 1}, {500, 1}};
    for (const Case& c : cases) {
        const GlyphFrame frame = glyphFrame(c.at, GlyphDirection::right, true);
        EXPECT_NEAR(frame.opacity, c.opacity, 1e-12) << c.at;
        EXPECT_TRUE(frame.isAtRest()) << c.at;
    }
    // Mid-fade the frame differs from idle by its opacity; at 120 ms it is idle again.
    EXPECT_NE(glyphFrame(60, GlyphDirection::right, true), glyphIdle);
    EXPECT_EQ(glyphFrame(120, GlyphDirection::right, true), glyphIdle);
}

// isAtRest ignores opacity, so a dimmed glyph counts as resting. A change to pad opacity or scale
// does not count as resting.
TEST(HopMotion, RestIgnoresOpacityOnly) {
    GlyphFrame frame = glyphIdle;
    frame.opacity = 0.3;
    EXPECT_TRUE(frame.isAtRest());
    frame.leftPadOpacity = 1;
    EXPECT_FALSE(frame.isAtRest());
    frame = glyphIdle;
    frame.scaleY = 0.9;
    EXPECT_FALSE(frame.isAtRest());
}

TEST(HopMotion, DirectionsAlternate) {
    EXPECT_EQ(firstDirection, GlyphDirection::right);
    EXPECT_EQ(reversed(GlyphDirection::right), GlyphDirection::left);
    EXPECT_EQ(reversed(reversed(firstDirection)), firstDirection);
}

TEST(HopMotion, LaunchHop) {
    struct Case {
        double at;
        LaunchFrame frame;
    };
    // The full launch runs 700 ms. The glyph rises to -34 at 220 ms and lands at 400 ms, then
    // squashes wider and shorter until 490 ms. After that the dot fades in, reaching half by 600
    // ms and full at 700 ms.
    const Case cases[] = {
        {-20, LaunchFrame::start},     {0, LaunchFrame::start},     {110, {-30.93905, 1, 1, 0}},
        {220, {-34, 1, 1, 0}},         {300, {-29.77062, 1, 1, 0}}, {400, {0, 1, 1, 0}},
        {445, {0, 1.06, 0.93, 0}}, // the middle of the landing squash
        {490, {0, 1, 1, 0}},           {600, {0, 1, 1, 0.5}},       {700, LaunchFrame::finished},
        {5000, LaunchFrame::finished},
    };
    for (const Case& c : cases) {
        const LaunchFrame frame = launchFrame(c.at, false);
        EXPECT_NEAR(frame.y, c.frame.y, 1e-4) << c.at;
        EXPECT_NEAR(frame.scaleX, c.frame.scaleX, 1e-9) << c.at;
        EXPECT_NEAR(frame.scaleY, c.frame.scaleY, 1e-9) << c.at;
        EXPECT_NEAR(frame.dotOpacity, c.frame.dotOpacity, 1e-9) << c.at;
    }
    EXPECT_EQ(launchDuration(false), 700);
}

TEST(HopMotion, ReducedLaunchOnlyFadesTheDotIn) {
    // With reduced motion only the dot fades in, reaching half at 60 ms and full at 120 ms; NaN
    // still gives the start frame.
    EXPECT_EQ(launchFrame(0, true), LaunchFrame::start);
    EXPECT_EQ(launchFrame(nan, true), LaunchFrame::start);
    EXPECT_EQ(launchFrame(60, true), (LaunchFrame{0, 1, 1, 0.5}));
    EXPECT_EQ(launchFrame(120, true), LaunchFrame::finished);
    EXPECT_EQ(launchFrame(900, true), LaunchFrame::finished);
    EXPECT_EQ(launchDuration(true), 120);
}

} // namespace
} // namespace trevlin
