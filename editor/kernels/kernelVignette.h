#pragma once

#include <cmath>

// The shape of the "Vignette" kernel's falloff on an image of width x height
// pixels for its "amount" and "size": the diagonal, the jitter radius, the outer
// radius (full strength beyond it), the width of the ramp inside it and the inner
// radius (unchanged within it), and the strength at the outer radius (0..1).
struct VignetteGeometry
{
    double diagonal = 0;
    int jitter = 1;
    int k = 0; // the outer radius in percent of half the diagonal
    double outer = 0;
    double width = 0;
    double inner = 0;
    double strength = 0;
};

VignetteGeometry vignetteGeometry(int width, int height, int amount, int size);

// The InOutQuad ease of t bounded to 0..1 (QEasingCurve's, in the same operations),
// inline for the kernel's ramp.
inline double vignetteEase(double t)
{
    t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    t *= 2.0;
    if (t < 1.0)
        return t * t / 2.0;
    t -= 1.0;
    return -0.5 * (t * (t - 2.0) - 1.0);
}

// The opacity (percent) of a pixel on the ramp whose jittered distance from the
// centre is the square root of squared.
inline int vignetteRampOpacity(const VignetteGeometry &g, long long squared)
{
    return int(vignetteEase((std::sqrt(double(squared)) - g.inner) / g.width) * g.strength * 100);
}
