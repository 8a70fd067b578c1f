#pragma once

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

} // namespace FilterMath
