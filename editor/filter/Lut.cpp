/*
 * Builds and combines three 256-byte tables in which the index is the input value and the entry is
 * the output. One constant identity table serves the constructors, reset and the identity test.
 * The builders overwrite whatever the tables held, so effects are combined by building separate
 * objects and chaining them with concat. makeLight works on a single table and is shared by the
 * RGB and HSL builders.
 */
#include "Lut.h"

#include "FilterMath.h"
#include "MathUtil.h"

#include <cmath>
#include <cstring>

namespace {

// Registered when this library loads.
const int lutRegistered = qRegisterMetaType<Lut>("Lut");

} // namespace

// Sixteen consecutive values per use, so the sixteen uses below spell out 0 to 255 as constants.
// The table needs no start-up code and is already filled for a Lut constructed during static
// initialisation.
#define LV_SIXTEEN(n)                                                                                        \
    n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8, n + 9, n + 10, n + 11, n + 12, n + 13,        \
        n + 14, n + 15
const unsigned char Lut::mDefaultData[256] = {
    LV_SIXTEEN(0),   LV_SIXTEEN(16),  LV_SIXTEEN(32),  LV_SIXTEEN(48),  LV_SIXTEEN(64),  LV_SIXTEEN(80),
    LV_SIXTEEN(96),  LV_SIXTEEN(112), LV_SIXTEEN(128), LV_SIXTEEN(144), LV_SIXTEEN(160), LV_SIXTEEN(176),
    LV_SIXTEEN(192), LV_SIXTEEN(208), LV_SIXTEEN(224), LV_SIXTEEN(240),
};
#undef LV_SIXTEEN

Lut::Lut()
{
    reset();
}

Lut::Lut(const unsigned char *red, const unsigned char *green, const unsigned char *blue)
{
    const unsigned char *sources[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c)
        std::memcpy(mTables[c], sources[c] ? sources[c] : mDefaultData, 256);
}

bool Lut::operator==(const Lut &other) const
{
    return std::memcmp(mTables, other.mTables, sizeof mTables) == 0;
}

void Lut::reset()
{
    for (auto &t : mTables)
        std::memcpy(t, mDefaultData, 256);
}

bool Lut::isIdentity() const
{
    for (const auto &t : mTables) {
        if (std::memcmp(t, mDefaultData, 256) != 0)
            return false;
    }
    return true;
}

void Lut::concat(const Lut &next)
{
    // A copy, so that a table may follow itself.
    const Lut after = next;
    for (int c = 0; c < 3; ++c) {
        // This table's output is the index into the next one: if 10 maps to 40 here and 40 maps to
        // 200 there, entry 10 becomes 200.
        for (int i = 0; i < 256; ++i)
            mTables[c][i] = after.mTables[c][mTables[c][i]];
    }
}

bool Lut::setLevel(unsigned inLow, unsigned inHigh, unsigned outLow, unsigned outHigh, double gammaRed,
                   double gammaGreen, double gammaBlue)
{
    const double gammas[3] = {gammaRed, gammaGreen, gammaBlue};
    const int shifts[3] = {16, 8, 0};
    bool valid = true;
    // All channels are checked before a table is written, so one bad channel resets the whole Lut
    // instead of leaving it half built.
    for (int c = 0; c < 3; ++c) {
        const unsigned s = unsigned(shifts[c]);
        // A NaN gamma passes this test; the conversion below turns it into 0.
        if (gammas[c] < 0.0 || ((inLow >> s) & 255) >= ((inHigh >> s) & 255)
            || ((outLow >> s) & 255) > ((outHigh >> s) & 255))
            valid = false;
    }
    if (!valid) {
        reset();
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        const unsigned s = unsigned(shifts[c]);
        const float lo = float((inLow >> s) & 255);
        const float hi = float((inHigh >> s) & 255);
        const float ol = float((outLow >> s) & 255);
        const float oh = float((outHigh >> s) & 255);
        const double g = gammas[c];
        for (int i = 0; i < 256; ++i) {
            const float x = float(i);
            float v;
            if (x < lo) {
                v = ol;
            } else if (x >= hi) {
                v = oh;
            } else {
                // The check above guarantees lo < hi, so the divisor is never zero.
                const float t = (x - lo) / (hi - lo);
                // The gamma is the exponent itself, where LevelChannel uses 1/gamma, so 2 darkens
                // here and brightens there. Mapping 50..150 onto 0..255, input 100 gives 127.5
                // with gamma 1 and 63.75 with gamma 2.
                v = g == 1.0 ? t * (oh - ol) + ol
                             : float(std::pow(double(t), g) * double(oh - ol) + double(ol));
            }
            mTables[c][i] = static_cast<unsigned char>(FilterMath::truncateToByte(v));
        }
    }
    return true;
}

void Lut::makeLight(long level, long contrast, unsigned char *table)
{
    const long L = qMin(level, 255L);
    const long m = qMax(L, -255L);
    // Level 55 gives a line from 55 to 255, level -55 one from 0 to 200; at 255 and -255 it is
    // flat white or flat black.
    const float low = m < 0 ? 0.0f : float(L);
    const float high = m < 0 ? float(m + 255) : 255.0f;
    for (int i = 0; i < 256; ++i) {
        const float v = qBound(0.0f, float(i) / 255.0f * (high - low) + low, 255.0f);
        table[i] = static_cast<unsigned char>(MathUtil::neari(double(v)));
    }
    const long k = qBound(-100L, contrast, 100L);
    if (k == 0)
        return;
    // Contrast becomes a slope of 0 to 2 applied to the bytes already rounded above: with contrast
    // 50, entry 200 becomes 72 * 1.5 + 128 = 236.
    const float f = float(k + 100) / 100.0f;
    for (int i = 0; i < 256; ++i) {
        const float e = (float(table[i]) - 128.0f) * f + 128.0f;
        // Bounded before the cast, since a slope of 2 takes 255 to 382, which would wrap in a
        // byte.
        table[i] = static_cast<unsigned char>(qBound(0, MathUtil::neari(double(e)), 255));
    }
}

void Lut::setLight(long level, long contrast)
{
    for (auto &t : mTables)
        makeLight(level, contrast, t);
}

void Lut::setNegative()
{
    for (auto &t : mTables) {
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<unsigned char>(255 - i);
    }
}

void Lut::setShiftHsl(int hueShift, int saturationLevel, int lightnessLevel, int saturationContrast,
                      int lightnessContrast)
{
    // The remainder of a negative number is negative in C++, so 256 is added and the remainder
    // taken again: -10 becomes 246.
    const int shift = ((hueShift % 256) + 256) % 256;
    for (int i = 0; i < 256; ++i)
        mTables[0][i] = static_cast<unsigned char>((i + shift) & 255);
    // Saturation and lightness are plain 0..255 scales that clamp at their ends, unlike the hue,
    // which wraps.
    makeLight(saturationLevel, saturationContrast, mTables[1]);
    makeLight(lightnessLevel, lightnessContrast, mTables[2]);
}
