// Evaluation of cubic Bézier timing curves.
#include "trevlin/CubicBezier.h"

#include <cmath>

namespace trevlin {

namespace {

// One coordinate of the curve with end points 0 and 1 and inner control values a and b.
double bezier(double t, double a, double b) {
    const double u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

} // namespace

double CubicBezier::xAt(double t) const {
    return bezier(t, x1, x2);
}

double CubicBezier::yAt(double t) const {
    return bezier(t, y1, y2);
}

double CubicBezier::parameter(double x) const {
    double t = x;
    for (int step = 0; step < 8; ++step) {
        const double error = xAt(t) - x;
        if (std::fabs(error) < 1e-9) return t;
        const double u = 1 - t;
        const double slope = 3 * u * u * x1 + 6 * u * t * (x2 - x1) + 3 * t * t * (1 - x2);
        if (std::fabs(slope) < 1e-6) break;
        t -= error / slope;
        if (t < 0 || t > 1) break;
    }
    // Newton failed to settle inside 0 … 1; bisection on a monotonic x always answers.
    double lo = 0;
    double hi = 1;
    t = x;
    for (int step = 0; step < 60; ++step) {
        if (xAt(t) < x) {
            lo = t;
        } else {
            hi = t;
        }
        t = (lo + hi) / 2;
    }
    return t;
}

double CubicBezier::operator()(double x) const {
    if (!(x > 0)) return 0;
    if (x >= 1) return 1;
    return yAt(parameter(x));
}

} // namespace trevlin
