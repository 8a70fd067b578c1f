/*
 * Keeps knots in two parallel vectors sorted by x and evaluates a cubic through them. The second
 * derivatives it needs are a cache: the first interpolation after a change builds them, and every
 * change to the knots drops them.
 */
#include "SplineInterpolator.h"

// The copy starts without the second derivatives and computes its own when first needed.
SplineInterpolator::SplineInterpolator(const SplineInterpolator &other) : mX(other.mX), mY(other.mY) { }

SplineInterpolator &SplineInterpolator::operator=(const SplineInterpolator &other)
{
    mX = other.mX;
    mY = other.mY;
    mY2.reset();
    return *this;
}

void SplineInterpolator::add(double x, double y)
{
    size_t i = 0;
    for (; i < mX.size(); ++i) {
        if (mX[i] == x) {
            mY[i] = y;
            mY2.reset();
            return;
        }
        if (mX[i] > x)
            break;
    }
    mX.insert(mX.begin() + std::ptrdiff_t(i), x);
    mY.insert(mY.begin() + std::ptrdiff_t(i), y);
    mY2.reset();
}

void SplineInterpolator::clear()
{
    mX.clear();
    mY.clear();
    mY2.reset();
}

void SplineInterpolator::preCompute()
{
    const size_t n = mX.size();
    // The trailing parentheses zero the array, which also gives the first knot its second
    // derivative of 0.
    mY2.reset(new double[n > 0 ? n : 1]());
    if (n < 3)
        return; // a straight line or less: all second derivatives 0
    std::vector<double> u(n, 0.0);
    double *y2 = mY2.get();
    for (size_t i = 1; i + 1 < n; ++i) {
        const double sig = (mX[i] - mX[i - 1]) / (mX[i + 1] - mX[i - 1]);
        const double p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        u[i] = (6.0 * ((mY[i + 1] - mY[i]) / (mX[i + 1] - mX[i]) - (mY[i] - mY[i - 1]) / (mX[i] - mX[i - 1]))
                    / (mX[i + 1] - mX[i - 1])
                - sig * u[i - 1])
               / p;
    }
    y2[n - 1] = 0.0;
    // Back substitution from the last knot; testing before decrementing ends the loop at 0 without
    // wrapping the unsigned index.
    for (size_t k = n - 1; k-- > 0;)
        y2[k] = y2[k] * y2[k + 1] + u[k];
}

double SplineInterpolator::interpolate(double x)
{
    const size_t n = mX.size();
    if (n < 2)
        return x;
    if (!mY2)
        preCompute();
    if (x < mX.front())
        return mY.front();
    if (x > mX.back())
        return mY.back();
    // Bisection keeps x between mX[lo] and mX[hi]. Because add never stores the same x twice, h
    // below is not 0.
    size_t lo = 0;
    size_t hi = n - 1;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (x < mX[mid])
            hi = mid;
        else
            lo = mid;
    }
    const double h = mX[hi] - mX[lo];
    const double a = (mX[hi] - x) / h;
    const double b = (x - mX[lo]) / h;
    const double *y2 = mY2.get();
    return a * mY[lo] + b * mY[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * h * h / 6.0;
}
