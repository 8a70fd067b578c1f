#pragma once

#include <cmath>

// Float-to-byte conversions of the tone tables and kernels. Values come from
// tables and parameters that may hold anything a damaged file held, so nothing
// out of range or NaN reaches the integer conversion: NaN gives 0 and the value is
// clamped before it is truncated, which for finite values in range is the plain
// truncation.
namespace FilterMath {

// Truncates toward zero and clamps to 0..255; NaN gives 0.
inline int truncateToByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v < 255.0f ? int(v) : 255;
}

inline int truncateToByte(double v)
{
    if (!(v > 0.0))
        return 0;
    return v < 255.0 ? int(v) : 255;
}

// std::fmod(t, 6.283185307179586), the remainder of t after whole turns (of the
// double nearest 2 pi, c), the same number without the library call: the
// remainder t - q c with q = trunc(t / c) is a number, and with c split into hi
// (24 bits) and lo = c - hi, q times either is exact and so are both subtractions
// for |t| below 2^20. q is guessed from t times the reciprocal of c (no
// division); a guess one off (t next to a multiple of c) shows as a remainder
// below 0 or from c on and is corrected. Larger, infinite and NaN t go to
// std::fmod.
inline double remainderOfTurn(double t)
{
    constexpr double c = 6.283185307179586;
    constexpr double hi = double(float(c));
    constexpr double lo = c - hi;
    constexpr double perTurn = 1.0 / c;
    const double a = std::fabs(t);
    if (!(a < 1048576.0))
        return std::fmod(t, c);
    if (a < c)
        return t;
    double q = double(int(a * perTurn));
    double r = (a - q * hi) - q * lo;
    if (r < 0.0) {
        q -= 1.0;
        r = (a - q * hi) - q * lo;
    } else if (r >= c) {
        q += 1.0;
        r = (a - q * hi) - q * lo;
    }
    return t < 0.0 ? -r : r;
}

} // namespace FilterMath
