#include "FilterDespeckleEngine.h"

#include "KernelSimd.h"

#include <algorithm>
#include <cstring>

namespace FilterDespeckleEngine {

static_assert(sizeof(Histogram) == 1905924 * 4, "one histogram block is 1,905,924 words");

Engine::Engine(int black, int white)
    : black(black)
    , white(white)
{
}

void Engine::reset()
{
    darkCount = 0;
    lightCount = 0;
    inRangeCount = 0;
}

namespace {

// The three products of each channel value, so that a pixel's level is two sums
// (the same doubles in the same order as the products themselves).
struct DespeckleWeights
{
    double red[256];
    double green[256];
    double blue[256];

    DespeckleWeights()
    {
        for (int v = 0; v < 256; ++v) {
            red[v] = 0.2126 * double(v);
            green[v] = 0.7152 * double(v);
            blue[v] = 0.0722 * double(v);
        }
    }
};

const DespeckleWeights kDespeckleWeights;

} // namespace

int luminanceOf(uint32_t p)
{
    const DespeckleWeights &w = kDespeckleWeights;
    return int(w.red[(p >> 16) & 255] + w.green[(p >> 8) & 255] + w.blue[p & 255]);
}

// Four pixels at a time in double lanes: the same products, summed in the same
// order.
LV_KERNEL_CLONES void luminanceRow(const uint32_t *pixels, int count, uint8_t *levels)
{
    typedef double v4d __attribute__((vector_size(32)));
    typedef int32_t v4i __attribute__((vector_size(16)));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        v4i p;
        std::memcpy(&p, pixels + x, sizeof p);
        const v4d r = __builtin_convertvector(p >> 16 & 255, v4d);
        const v4d g = __builtin_convertvector(p >> 8 & 255, v4d);
        const v4d b = __builtin_convertvector(p & 255, v4d);
        const v4i l = __builtin_convertvector(r * 0.2126 + g * 0.7152 + b * 0.0722, v4i);
        for (int i = 0; i < 4; ++i)
            levels[x + i] = uint8_t(l[i]);
    }
    for (; x < count; ++x)
        levels[x] = uint8_t(luminanceOf(pixels[x]));
}

namespace {

// Adds (sign 1) or removes (sign -1) one pixel.
inline void despeckleCount(Engine &engine, Histogram *h, const uint32_t *pixel, int sign)
{
    const int v = engine.levels ? engine.levels[pixel - engine.levelsFrom] : luminanceOf(*pixel);
    const bool dark = v <= engine.black;
    const bool light = v >= engine.white;
    if (dark || light) {
        if (dark)
            engine.darkCount += sign;
        if (light)
            engine.lightCount += sign;
        return;
    }
    engine.inRangeCount += sign;
    Ring &ring = h->rings[v];
    if (sign > 0) {
        ++h->counts[v];
        if (ring.count < kRingSize) {
            const int end = ring.start + ring.count;
            ring.refs[end >= kRingSize ? end - kRingSize : end] = pixel;
            ++ring.count;
        } else {
            // A full ring (a window larger than the largest) forgets its oldest.
            ring.refs[ring.start] = pixel;
            ring.start = ring.start + 1 == kRingSize ? 0 : ring.start + 1;
        }
    } else {
        --h->counts[v];
        if (ring.count > 0) {
            ring.start = ring.start + 1 == kRingSize ? 0 : ring.start + 1;
            --ring.count;
        }
    }
}

// Every pixel of columns left .. right x rows top .. bottom (inclusive), row by row.
inline void despeckleBlock(Engine &engine, Histogram *h, const uint32_t *source, int width, int left, int top,
                           int right, int bottom, int sign)
{
    for (int y = top; y <= bottom; ++y) {
        const uint32_t *row = source + int64_t(y) * width;
        for (int x = left; x <= right; ++x)
            despeckleCount(engine, h, row + x, sign);
    }
}

// The pixels of rectangle a that are not in rectangle b (bounds inclusive: left,
// top, right, bottom), with sign.
inline void despeckleDifference(Engine &engine, Histogram *h, const uint32_t *source, int width, const int a[4],
                                const int b[4], int sign)
{
    const int l = a[0], t = a[1], r = a[2], btm = a[3];
    // Columns of a left and right of b, whole.
    despeckleBlock(engine, h, source, width, l, t, std::min(r, b[0] - 1), btm, sign);
    despeckleBlock(engine, h, source, width, std::max(l, b[2] + 1), t, r, btm, sign);
    // Within b's columns, the rows above and below b.
    const int cl = std::max(l, b[0]), cr = std::min(r, b[2]);
    if (cl > cr)
        return;
    despeckleBlock(engine, h, source, width, cl, t, cr, std::min(btm, b[1] - 1), sign);
    despeckleBlock(engine, h, source, width, cl, std::max(t, b[3] + 1), cr, btm, sign);
}

} // namespace

void despeckleFillWindow(Engine &engine, Histogram *h, const uint32_t *source, int width, int left, int top,
                         int right, int bottom)
{
    engine.reset();
    std::memset(h->counts, 0, sizeof h->counts);
    for (Ring &ring : h->rings) {
        ring.start = 0;
        ring.count = 0;
    }
    despeckleBlock(engine, h, source, width, left, top, right, bottom, 1);
    h->left = left;
    h->top = top;
    h->right = right;
    h->bottom = bottom;
}

} // namespace FilterDespeckleEngine

void despeckleSlideWindow(FilterDespeckleEngine::Engine &engine, FilterDespeckleEngine::Histogram *h,
                          const uint32_t *source, int width, int left, int top, int right, int bottom)
{
    using namespace FilterDespeckleEngine;
    const int from[4] = {h->left, h->top, h->right, h->bottom};
    const int to[4] = {left, top, right, bottom};
    if (std::memcmp(from, to, sizeof from) == 0)
        return;
    despeckleDifference(engine, h, source, width, from, to, -1);
    despeckleDifference(engine, h, source, width, to, from, 1);
    h->left = left;
    h->top = top;
    h->right = right;
    h->bottom = bottom;
}
