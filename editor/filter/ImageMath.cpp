/*
 * Samples a Bezier curve at evenly spaced parameters by summing the control points weighted with
 * Bernstein polynomials. Points and samples are x, y pairs, so out needs room for 2 * outCount
 * doubles.
 */
#include "ImageMath.h"

namespace {

// 0! .. 32!; a factorial beyond the table counts as 1.
double factorial(int n)
{
    static const struct Table
    {
        double f[33];
        Table()
        {
            f[0] = 1.0;
            for (int i = 1; i <= 32; ++i)
                f[i] = f[i - 1] * i;
        }
    } table;
    return n >= 0 && n <= 32 ? table.f[n] : 1.0;
}

double binomial(int n, int k)
{
    // Needs 0 <= k <= n, with n up to 32 to stay within the table.
    return factorial(n) / (factorial(k) * factorial(n - k));
}

} // namespace

void ImageMath::bezierInterpolate(double *points, int pointCount, double *out, int outCount)
{
    if (!points || !out || pointCount < 1 || outCount < 1)
        return;
    const int degree = pointCount - 1;
    // A single sample gets step 0 and is the first control point.
    const double step = outCount > 1 ? 1.0 / double(outCount - 1) : 0.0;
    double t = 0.0;
    for (int i = 0; i < outCount; ++i, t += step) {
        if (1.0 - t < 0.000005) // 0^0 counts as 1 (std::pow)
            t = 1.0;
        double x = 0.0;
        double y = 0.0;
        for (int k = 0; k < pointCount; ++k) {
            // Four points at t = 0.5 get the weights 1/8, 3/8, 3/8 and 1/8.
            const double basis = binomial(degree, k) * std::pow(t, k) * std::pow(1.0 - t, degree - k);
            x += points[2 * k] * basis;
            y += points[2 * k + 1] * basis;
        }
        out[2 * i] = x;
        out[2 * i + 1] = y;
    }
}

void ImageMath::bezierCubicInterpolate(double *points, double *out, int outCount)
{
    bezierInterpolate(points, 4, out, outCount);
}
