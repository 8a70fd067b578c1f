#pragma once

#include <memory>
#include <vector>

// The natural cubic spline through a set of knots (second derivative 0 at both
// ends), flat beyond the first and last knot. Turns the points of a curve channel
// into a table and draws the curve in the curve editor.
class SplineInterpolator
{
public:
    SplineInterpolator() = default;
    SplineInterpolator(const SplineInterpolator &other);
    SplineInterpolator &operator=(const SplineInterpolator &other);
    virtual ~SplineInterpolator() = default;

    // Inserts a knot in order of x, or replaces the y of a knot at the same x.
    void add(double x, double y);
    void clear();
    // x itself with fewer than two knots; the end ordinates outside the knots.
    double interpolate(double x);
    // The second derivatives at the knots, kept until the knots change.
    void preCompute();

private:
    std::vector<double> mX;
    std::vector<double> mY;
    std::unique_ptr<double[]> mY2;
};
