#pragma once

#include "PixelLanes.h"

#include <cmath>
#include <cstdint>

// Sampling of a 32-bit image at real positions. Pixels are words 0xAARRGGBB in rows
// of exactly width words; pixel (i, j) is centred at (i, j). The overflow method
// says what a position outside the image reads. The samplers are inline: kernels
// call them once per destination pixel.
//
// A position that is not a finite number reads the background colour whatever the
// method.
class ImageMath
{
public:
    enum OverflowMethod {
        OverflowNone = 0,   // the background colour given by the caller
        OverflowClamp = 1,  // the nearest edge pixel
        OverflowWrap = 2,   // the image tiles the plane
        OverflowMirror = 3, // reflected at the edge
    };

    static unsigned int getPixelColorWithOverflow(const unsigned int *pixels, int width, int height, int x, int y,
                                                  OverflowMethod method, unsigned int background);
    // Fold a position into the image in place; method none (or an unknown one)
    // leaves it as it is.
    static void overflowCoordinates(int &x, int &y, int width, int height, OverflowMethod method);
    static void overflowCoordinates(float &x, float &y, int width, int height, OverflowMethod method);

    static unsigned int nearestInterpolate(const unsigned int *pixels, int width, int height, float x, float y,
                                           OverflowMethod method, unsigned int background);
    static unsigned int bilinearInterpolate(const unsigned int *pixels, int width, int height, float x, float y,
                                            OverflowMethod method, unsigned int background);
    static unsigned int bicubicInterpolate(const unsigned int *pixels, int width, int height, float x, float y,
                                           OverflowMethod method, unsigned int background);

    // The position bicubicInterpolate samples at (x, y): unchanged within its reach,
    // else folded into the image by the method; false where it reads the
    // background instead.
    static bool bicubicPosition(float &x, float &y, int width, int height, OverflowMethod method)
    {
        return _reach(x, y, width, height, 2, method);
    }

    // The Bézier curve of degree pointCount - 1 through interleaved x, y control
    // points, evaluated at outCount evenly spaced parameters into out (x, y pairs).
    static void bezierInterpolate(double *points, int pointCount, double *out, int outCount);
    static void bezierCubicInterpolate(double *points, double *out, int outCount);

    // The integer weights of the bilinear sampler for fractions a and b (0..255,
    // the fraction times 256): w00, w10 (right), w01 (below), w11; they sum to 256.
    struct BilinearWeights
    {
        int w00, w10, w01, w11;
    };
    static BilinearWeights bilinearWeights(int a, int b)
    {
        const int ab = (a * b) >> 8;
        const int w01 = b - ab;
        return {256 - a - w01, a - ab, w01, ab};
    }

    // The cubic convolution kernel of the bicubic sampler.
    static float cubicWeight(float t)
    {
        const float a = std::fabs(t);
        if (a < 1.0f)
            return (7.5f * a * a * a - 13.5f * a * a + 6.0f) / 6.0f;
        if (a < 2.0f)
            return (22.5f * a * a - 4.5f * a * a * a - 36.0f * a + 18.0f) / 6.0f;
        return 0.0f;
    }

    // The start column of a sampling window: trunc(x), less one for negative x.
    static int floorIndex(float x) { return int(x) - (x < 0.0f ? 1 : 0); }

    // The bilinear sample of the four pixels p[0], p[1], p[stride], p[stride + 1]
    // with integer weights: each channel (sum of weight x channel) >> 8.
    static unsigned int bilinearInner(const unsigned int *p, int64_t stride, const BilinearWeights &w);

private:
    static int _fold(int v, int n, OverflowMethod method);
    static float _fold(float v, int n, OverflowMethod method);
    static bool _finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }
    // Keeps a finite coordinate within the range where the integer conversion is
    // defined; positions that far out read the same under every method that keeps
    // them in range.
    static float _limit(float v) { return v < -1.0e9f ? -1.0e9f : v > 1.0e9f ? 1.0e9f : v; }
    // Whether a sampler of reach r reads image pixels at (x, y): a finite position
    // inside (-r, width + r - 1) x (-r, height + r - 1), or one folded there by
    // the clamp, wrap or mirror method (x and y are replaced by the folded ones).
    static bool _reach(float &x, float &y, int width, int height, int r, OverflowMethod method);
};

LV_PIXEL_LANES_INLINE int ImageMath::_fold(int v, int n, OverflowMethod method)
{
    switch (method) {
    case OverflowClamp:
        return v < 0 ? 0 : v > n - 1 ? n - 1 : v;
    case OverflowWrap: {
        const int r = v % n;
        return r < 0 ? r + n : r;
    }
    case OverflowMirror:
        if (v < 0)
            return int((-int64_t(v)) % n);
        return n - (v % n) - 1;
    default:
        return v;
    }
}

LV_PIXEL_LANES_INLINE float ImageMath::_fold(float v, int n, OverflowMethod method)
{
    if (v >= 0.0f && v < float(n))
        return v;
    switch (method) {
    case OverflowClamp:
        return v < 0.0f ? 0.0f : v > float(n - 1) ? float(n - 1) : v;
    case OverflowWrap: {
        const float r = std::fmod(v, float(n));
        return r < 0.0f ? r + float(n) : r;
    }
    case OverflowMirror:
        if (v < 0.0f)
            return std::fmod(-v, float(n));
        return float(n) - (std::fmod(v, float(n)) + 1.0f);
    default:
        return v;
    }
}

LV_PIXEL_LANES_INLINE unsigned int ImageMath::getPixelColorWithOverflow(const unsigned int *pixels, int width, int height, int x,
                                                         int y, OverflowMethod method, unsigned int background)
{
    if (x >= 0 && x < width && y >= 0 && y < height)
        return pixels[x + int64_t(width) * y];
    if (method != OverflowClamp && method != OverflowWrap && method != OverflowMirror)
        return background;
    if (x < 0 || x >= width)
        x = _fold(x, width, method);
    if (y < 0 || y >= height)
        y = _fold(y, height, method);
    return pixels[x + int64_t(width) * y];
}

LV_PIXEL_LANES_INLINE void ImageMath::overflowCoordinates(int &x, int &y, int width, int height, OverflowMethod method)
{
    if (x < 0 || x >= width)
        x = _fold(x, width, method);
    if (y < 0 || y >= height)
        y = _fold(y, height, method);
}

LV_PIXEL_LANES_INLINE void ImageMath::overflowCoordinates(float &x, float &y, int width, int height, OverflowMethod method)
{
    x = _fold(x, width, method);
    y = _fold(y, height, method);
}

LV_PIXEL_LANES_INLINE bool ImageMath::_reach(float &x, float &y, int width, int height, int r, OverflowMethod method)
{
    if (!_finite(x, y))
        return false;
    if (x > float(-r) && x < float(width + r - 1) && y > float(-r) && y < float(height + r - 1))
        return true;
    if (method != OverflowClamp && method != OverflowWrap && method != OverflowMirror)
        return false;
    x = _fold(_limit(x), width, method);
    y = _fold(_limit(y), height, method);
    return _finite(x, y);
}

LV_PIXEL_LANES_INLINE unsigned int ImageMath::nearestInterpolate(const unsigned int *pixels, int width, int height, float x, float y,
                                                  OverflowMethod method, unsigned int background)
{
    if (!_finite(x, y))
        return background;
    return getPixelColorWithOverflow(pixels, width, height, int(std::floor(_limit(x) + 0.5f)),
                                     int(std::floor(_limit(y) + 0.5f)), method, background);
}

LV_PIXEL_LANES_INLINE unsigned int ImageMath::bilinearInterpolate(const unsigned int *pixels, int width, int height, float x,
                                                   float y, OverflowMethod method, unsigned int background)
{
    // x0 < -1 or x0 >= width, decided on the real position (x0 = -2 at x = -1).
    if (!_reach(x, y, width, height, 1, method))
        return background;
    const int x0 = floorIndex(x);
    const int y0 = floorIndex(y);
    const float fx = x - float(x0);
    const float fy = y - float(y0);
    if (x0 >= 0 && x0 + 1 < width && y0 >= 0 && y0 + 1 < height)
        return bilinearInner(pixels + x0 + int64_t(width) * y0, width,
                             bilinearWeights(int(fx * 256.0f), int(fy * 256.0f)));
    const unsigned int p00 = getPixelColorWithOverflow(pixels, width, height, x0, y0, method, background);
    const unsigned int p10 = getPixelColorWithOverflow(pixels, width, height, x0 + 1, y0, method, background);
    const unsigned int p01 = getPixelColorWithOverflow(pixels, width, height, x0, y0 + 1, method, background);
    const unsigned int p11 = getPixelColorWithOverflow(pixels, width, height, x0 + 1, y0 + 1, method, background);
    const float w11 = fx * fy;
    const float w01 = fy - w11;
    const float w10 = fx - w11;
    const float w00 = 1.0f - fx - w01;
    unsigned int out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float v = float((p00 >> shift) & 255) * w00 + float((p10 >> shift) & 255) * w10
                        + float((p01 >> shift) & 255) * w01 + float((p11 >> shift) & 255) * w11;
        int c = int(std::floor(v + 0.5f));
        c = c < 0 ? 0 : c > 255 ? 255 : c;
        out |= unsigned(c) << shift;
    }
    return out;
}

LV_PIXEL_LANES_INLINE unsigned int ImageMath::bilinearInner(const unsigned int *p, int64_t stride, const BilinearWeights &w)
{
    using namespace PixelLanes;
    const v4i sum = expand(p[0]) * w.w00 + expand(p[1]) * w.w10 + expand(p[stride]) * w.w01
                    + expand(p[stride + 1]) * w.w11;
    return pack(sum >> 8);
}

LV_PIXEL_LANES_INLINE unsigned int ImageMath::bicubicInterpolate(const unsigned int *pixels, int width, int height, float x,
                                                  float y, OverflowMethod method, unsigned int background)
{
    // x0 < -2, x0 > width, y0 <= -3 or y0 > height, decided on the real position.
    if (!_reach(x, y, width, height, 2, method))
        return background;
    const int x0 = floorIndex(x);
    const int y0 = floorIndex(y);
    float wx[4], wy[4];
    for (int k = 0; k < 4; ++k) {
        wx[k] = cubicWeight(float(x0 - 1 + k) - x);
        wy[k] = cubicWeight(float(y0 - 1 + k) - y);
    }
    const bool inside = x0 > 0 && x0 + 2 < width && y0 > 0 && y0 + 2 < height;
    unsigned int p[4][4];
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            p[j][i] = inside ? pixels[x0 - 1 + i + int64_t(width) * (y0 - 1 + j)]
                             : getPixelColorWithOverflow(pixels, width, height, x0 - 1 + i, y0 - 1 + j, method,
                                                         background);
        }
    }
    // The four channels side by side, each summed in the same order as alone.
    using namespace PixelLanes;
    v4f v = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int j = 0; j < 4; ++j) {
        v4f row = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 4; ++i)
            row += wx[i] * expandFloat(p[j][i]);
        v += wy[j] * row;
    }
    const v4f zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const v4f full = zero + 255.0f;
    v = v < zero ? zero : v > full ? full : v;
    unsigned int out = 0;
    for (int c = 0; c < 4; ++c)
        out |= unsigned(int(std::floor(v[c] + 0.5f))) << (8 * c);
    return out;
}
