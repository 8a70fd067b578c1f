/*
 * Computes gradient noise from a shuffled permutation and tables of random gradients. Each
 * coordinate becomes a PerlinAxis with two neighbouring lattice entries; the entries are chained
 * through mP to pick one gradient per cell corner, and the corner dot products are blended along
 * the s-curves. The turbulence sums call the noise once per octave. All evaluations share the
 * tables that init() fills, and mStart tells whether that has happened.
 */
#include "FilterPerlinNoiseEngine.h"

#include "KernelRandom.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kPerlinMask = FilterPerlinNoiseEngine::kEntries - 1;
// A multiple of 256, so the shift leaves the lattice entry unchanged while it lifts coordinates
// down to -4096 out of the negative range.
constexpr float kPerlinOffset = 4096.0f;
// Octaves stop here, so that an unbounded maximum frequency still ends the sum.
constexpr float kPerlinTopFrequency = 1073741824.0f;

// A gradient component: a draw reduced to -1 .. 1 in steps of 1/256.
inline float perlinComponent()
{
    return float((KernelRandom::draw() % 512) - 256) / 256.0f;
}

// The lattice cell of one coordinate: its two entries, the offsets from them and
// the s-curve of the first offset.
struct PerlinAxis
{
    int b0;
    int b1;
    float r0;
    float r1;
    float s;

    explicit PerlinAxis(float t)
    {
        float shifted = t + kPerlinOffset;
        // Beyond an int (or undefined) the lattice has no meaning left: the origin.
        if (!(std::fabs(shifted) < 2.0e9f))
            shifted = 0;
        // The cast drops the fraction, which equals rounding down only for values from 0 up. For t
        // = -0.25, shifted is 4095.75 and whole 4095, so b0 = 255, b1 wraps to 0, r0 = 0.75 and r1
        // = -0.25.
        const int whole = int(shifted);
        b0 = whole & kPerlinMask;
        b1 = (b0 + 1) & kPerlinMask;
        r0 = shifted - float(whole);
        r1 = r0 - 1.0f;
        // The curve is flat at both ends of the cell, so neighbouring cells join without a crease;
        // r0 = 0.75 gives about 0.84.
        s = r0 * r0 * (3.0f - 2.0f * r0);
    }
};

inline float perlinLerp(float t, float a, float b)
{
    return a + t * (b - a);
}

} // namespace

FilterPerlinNoiseEngine::FilterPerlinNoiseEngine()
{
    // Placeholders only: mStart is still true, so the first noise call builds the real tables.
    for (int i = 0; i < kTableLength; ++i) {
        mP[i] = 0;
        mG1[i] = 0;
        mG2[i][0] = mG2[i][1] = 0;
        mG3[i][0] = mG3[i][1] = mG3[i][2] = 0;
    }
}

FilterPerlinNoiseEngine::~FilterPerlinNoiseEngine() = default;

// The order of the draws is part of the result: six per entry (one, two and three components),
// then 256 for the shuffle. Reordering them changes the noise a given seed produces.
void FilterPerlinNoiseEngine::init()
{
    for (int i = 0; i < kEntries; ++i) {
        mP[i] = i;
        mG1[i] = perlinComponent();
        float *g2 = mG2[i];
        g2[0] = perlinComponent();
        g2[1] = perlinComponent();
        const float l2 = std::sqrt(g2[0] * g2[0] + g2[1] * g2[1]);
        // A zero vector has no direction: it points along x.
        if (l2 > 0) {
            g2[0] /= l2;
            g2[1] /= l2;
        } else {
            g2[0] = 1;
        }
        float *g3 = mG3[i];
        g3[0] = perlinComponent();
        g3[1] = perlinComponent();
        g3[2] = perlinComponent();
        const float l3 = std::sqrt(g3[0] * g3[0] + g3[1] * g3[1] + g3[2] * g3[2]);
        if (l3 > 0) {
            g3[0] /= l3;
            g3[1] /= l3;
            g3[2] /= l3;
        } else {
            g3[0] = 1;
        }
    }
    // Swapping keeps each value from 0 to 255 present exactly once, so a value read from mP is a
    // valid entry.
    for (int i = kEntries - 1; i >= 0; --i)
        std::swap(mP[i], mP[KernelRandom::draw() % kEntries]);
    // Index sums such as i + ay.b1 reach 255 + 255 = 510 and are not masked; the repeat makes them
    // read as if wrapped. The loop must run upwards, because its last two steps copy entries 256
    // and 257, which its first two steps wrote.
    for (int i = 0; i < kEntries + 2; ++i) {
        mP[kEntries + i] = mP[i];
        mG1[kEntries + i] = mG1[i];
        mG2[kEntries + i][0] = mG2[i][0];
        mG2[kEntries + i][1] = mG2[i][1];
        mG3[kEntries + i][0] = mG3[i][0];
        mG3[kEntries + i][1] = mG3[i][1];
        mG3[kEntries + i][2] = mG3[i][2];
    }
    mStart = false;
}

// At a whole x both r0 and s are 0, so the noise is 0 there.
float FilterPerlinNoiseEngine::noise1(float x)
{
    if (mStart)
        init();
    const PerlinAxis ax(x);
    const float u = ax.r0 * mG1[mP[ax.b0]];
    const float v = ax.r1 * mG1[mP[ax.b1]];
    return perlinLerp(ax.s, u, v) * 2.3f;
}

float FilterPerlinNoiseEngine::noise2(float x, float y)
{
    if (mStart)
        init();
    const PerlinAxis ax(x);
    const PerlinAxis ay(y);
    const int i = mP[ax.b0];
    const int j = mP[ax.b1];
    auto dot = [this](int entry, float rx, float ry) { return rx * mG2[entry][0] + ry * mG2[entry][1]; };
    // Blends along x on the near and then the far y side of the cell; the last step blends those
    // two along y.
    const float a = perlinLerp(ax.s, dot(mP[i + ay.b0], ax.r0, ay.r0), dot(mP[j + ay.b0], ax.r1, ay.r0));
    const float b = perlinLerp(ax.s, dot(mP[i + ay.b1], ax.r0, ay.r1), dot(mP[j + ay.b1], ax.r1, ay.r1));
    return perlinLerp(ay.s, a, b) * 1.5f;
}

float FilterPerlinNoiseEngine::noise3(float x, float y, float z)
{
    if (mStart)
        init();
    const PerlinAxis ax(x);
    const PerlinAxis ay(y);
    const PerlinAxis az(z);
    const int i = mP[ax.b0];
    const int j = mP[ax.b1];
    // Here x and y are hashed through mP, while the z entry is just added to the result and
    // indexes mG3 directly, which is why mG3 carries the repeat too.
    const int b00 = mP[i + ay.b0];
    const int b10 = mP[j + ay.b0];
    const int b01 = mP[i + ay.b1];
    const int b11 = mP[j + ay.b1];
    auto dot = [this](int entry, float rx, float ry, float rz) {
        const float *q = mG3[entry];
        return rx * q[0] + ry * q[1] + rz * q[2];
    };
    float a = perlinLerp(ax.s, dot(b00 + az.b0, ax.r0, ay.r0, az.r0), dot(b10 + az.b0, ax.r1, ay.r0, az.r0));
    float b = perlinLerp(ax.s, dot(b01 + az.b0, ax.r0, ay.r1, az.r0), dot(b11 + az.b0, ax.r1, ay.r1, az.r0));
    const float c = perlinLerp(ay.s, a, b);
    a = perlinLerp(ax.s, dot(b00 + az.b1, ax.r0, ay.r0, az.r1), dot(b10 + az.b1, ax.r1, ay.r0, az.r1));
    b = perlinLerp(ax.s, dot(b01 + az.b1, ax.r0, ay.r1, az.r1), dot(b11 + az.b1, ax.r1, ay.r1, az.r1));
    const float d = perlinLerp(ay.s, a, b);
    return perlinLerp(az.s, c, d) * 1.5f;
}

float FilterPerlinNoiseEngine::turbulence2(float x, float y, float maxFrequency)
{
    float sum = 0;
    // A maxFrequency of 5 sums f = 1, 2 and 4 with weights 1, 1/2 and 1/4. An infinite one stops
    // after 31 octaves, and NaN fails the first comparison and gives 0.
    for (float f = 1; f <= maxFrequency && f <= kPerlinTopFrequency; f *= 2)
        sum += std::fabs(noise2(f * x, f * y)) / f;
    return sum;
}

float FilterPerlinNoiseEngine::turbulence3(float x, float y, float z, float maxFrequency)
{
    float sum = 0;
    for (float f = 1; f <= maxFrequency && f <= kPerlinTopFrequency; f *= 2)
        sum += std::fabs(noise3(f * x, f * y, f * z)) / f;
    return sum;
}
