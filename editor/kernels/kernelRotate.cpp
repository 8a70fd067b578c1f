// "Rotate": rotation by any angle with bilinear sampling; positions outside the
// source read transparent black, so the rotated edges come out partly
// transparent. "Rotate90x": quarter turns by exact pixel copies, the rotated
// source centred in a destination of any size. Both lay samples that are not
// opaque over what the destination already holds (the requester fills it with
// the background first); the destination is never the source.

#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelBilinear.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <cmath>

namespace {

// p over d, both premultiplied; each colour limited to the new alpha.
LV_KERNEL_INLINE uint32_t over(uint32_t p, uint32_t d)
{
    const uint32_t pa = p >> 24;
    if (pa == 255)
        return p;
    const uint32_t i = 255 - pa;
    const uint32_t a = (d >> 24) * i / 255 + pa;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t c = ((d >> shift) & 255) * i / 255 + ((p >> shift) & 255);
        c = c < a ? c : a;
        out |= c << shift;
    }
    return out;
}

LV_KERNEL_CLONES void rotateRow(const uint32_t *src, int W, int H, uint32_t *out, int w, int xi, float yf,
                                float cosA, float sinA, float cx, float cy)
{
    for (int x = 0; x < w; ++x) {
        const float xf = float(xi + x);
        const float u = (cosA * xf + sinA * yf) + cx;
        const float v = (cosA * yf - sinA * xf) + cy;
        out[x] = over(ImageMath::bilinearInterpolate(src, W, H, u, v, ImageMath::OverflowNone, 0), out[x]);
    }
}

#if defined(__x86_64__)
// The same row four pixels at a time: where each of the four sample positions
// has its 2 x 2 neighbours inside the source or lies beyond the sampler's reach
// (a sample of 0), the integer bilinear samples come four at once, opaque ones
// stored as they are and the others laid over the destination four at once;
// other pixels take the portable steps one by one.
LV_AVX2 void rotateRowAvx2(const uint32_t *src, int W, int H, uint32_t *out, int w, int xi, float yf, float cosA,
                           float sinA, float cx, float cy)
{
    const __m128 vCos = _mm_set1_ps(cosA), vSin = _mm_set1_ps(sinA);
    const __m128 rowU = _mm_set1_ps(sinA * yf), rowV = _mm_set1_ps(cosA * yf);
    const __m128 vCx = _mm_set1_ps(cx), vCy = _mm_set1_ps(cy);
    const __m128i lastX = _mm_set1_epi32(W - 1), lastY = _mm_set1_epi32(H - 1);
    const __m128i minusOne = _mm_set1_epi32(-1), opaque = _mm_set1_epi32(255);
    const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
    const __m128 zero = _mm_setzero_ps(), scale = _mm_set1_ps(256.0f);
    const __m128 reachLow = _mm_set1_ps(-1.0f), reachU = _mm_set1_ps(float(W)), reachV = _mm_set1_ps(float(H));
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        const __m128 xf = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(xi + x), steps));
        const __m128 u = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vCos, xf), rowU), vCx);
        const __m128 v = _mm_add_ps(_mm_sub_ps(rowV, _mm_mul_ps(vSin, xf)), vCy);
        // Truncation is the floor for u, v >= 0; NaN and huge values give
        // INT_MIN, which fails the range test.
        const __m128i x0 = _mm_cvttps_epi32(u), y0 = _mm_cvttps_epi32(v);
        const __m128i inside = _mm_and_si128(
            _mm_and_si128(_mm_castps_si128(_mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmpge_ps(v, zero))),
                          _mm_and_si128(_mm_cmpgt_epi32(x0, minusOne), _mm_cmpgt_epi32(y0, minusOne))),
            _mm_and_si128(_mm_cmpgt_epi32(lastX, x0), _mm_cmpgt_epi32(lastY, y0)));
        const int insideLanes = _mm_movemask_ps(_mm_castsi128_ps(inside));
        __m128i far = _mm_setzero_si128();
        if (insideLanes != 15) {
            // Beyond reach: not inside (-1, W) x (-1, H), or not a number.
            far = _mm_xor_si128(
                _mm_castps_si128(_mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(u, reachLow), _mm_cmplt_ps(u, reachU)),
                                            _mm_and_ps(_mm_cmpgt_ps(v, reachLow), _mm_cmplt_ps(v, reachV)))),
                minusOne);
            const int farLanes = _mm_movemask_ps(_mm_castsi128_ps(far));
            if (farLanes == 15) {
                auto *d = reinterpret_cast<__m128i *>(out + x);
                _mm_storeu_si128(d, KernelBilinear::overFour(_mm_setzero_si128(), _mm_loadu_si128(d)));
                continue;
            }
            if ((insideLanes | farLanes) != 15) {
                for (int k = x; k < x + 4; ++k) {
                    const float kf = float(xi + k);
                    const float uk = (cosA * kf + sinA * yf) + cx;
                    const float vk = (cosA * yf - sinA * kf) + cy;
                    out[k] = over(ImageMath::bilinearInterpolate(src, W, H, uk, vk, ImageMath::OverflowNone, 0),
                                  out[k]);
                }
                continue;
            }
        }
        // Lanes beyond reach sample the first block (there is one: another lane is
        // inside) and are set to 0.
        const __m128i ix0 = _mm_and_si128(x0, inside), iy0 = _mm_and_si128(y0, inside);
        const __m128i a =
            _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(u, _mm_cvtepi32_ps(ix0)), scale)), inside);
        const __m128i b =
            _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(iy0)), scale)), inside);
        alignas(16) int32_t ix[4], iy[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(ix), ix0);
        _mm_store_si128(reinterpret_cast<__m128i *>(iy), iy0);
        const uint32_t *p[4];
        for (int k = 0; k < 4; ++k)
            p[k] = src + ix[k] + int64_t(iy[k]) * W;
        const __m128i four = _mm_andnot_si128(far, KernelBilinear::samples4(p, W, a, b));
        auto *d = reinterpret_cast<__m128i *>(out + x);
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(four, 24), opaque))) == 15)
            _mm_storeu_si128(d, four);
        else
            _mm_storeu_si128(d, KernelBilinear::overFour(four, _mm_loadu_si128(d)));
    }
    if (x < w)
        rotateRow(src, W, H, out + x, w - x, xi + x, yf, cosA, sinA, cx, cy);
}
#endif

void kernelRotate(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const float ssx = band.value(QStringLiteral("ssx")).toFloat();
    const float ssy = band.value(QStringLiteral("ssy")).toFloat();
    const float cosA = band.value(QStringLiteral("cosAngle")).toFloat();
    const float sinA = band.value(QStringLiteral("sinAngle")).toFloat();
    const float cx = band.value(QStringLiteral("centerOffsetX")).toFloat();
    const float cy = band.value(QStringLiteral("centerOffsetY")).toFloat();
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    runner->initProgress(req, startY, endY);
    const int W = req->srcWidth, H = req->srcHeight, w = req->dstWidth;
    if (!req->src || !req->dst || W < 1 || H < 1 || w < 1)
        return;
    const auto *src = reinterpret_cast<const uint32_t *>(req->src);
    auto *dst = reinterpret_cast<uint32_t *>(req->dst);
    // The same truncated offsets in every band, so that the result does not depend
    // on how the rows are split.
    const int yi = startY + int(ssy);
    const int xi = int(ssx);
    // Rows are independent: the threads take them in blocks of sixteen in order down
    // the image (all in one part of the source at a time), each block written in
    // blocks 128 columns wide, whose samples come from a compact part
    // of the source (a whole turned row crosses hundreds of source rows).
    constexpr int kBlock = 128;
    KernelBand::RowBlocks rows(req, band, req->dstHeight, 16, 16, runner, KernelBand::RowBlocks::Order::Interleaved);
    int first, last;
    while (rows.next(first, last)) {
        for (int x0 = 0; x0 < w; x0 += kBlock) {
            const int n = qMin(kBlock, w - x0);
            for (int y = first; y < last; ++y) {
                const float yf = float(yi + (y - startY));
                uint32_t *out = dst + int64_t(y) * w + x0;
#if defined(__x86_64__)
                if (KernelShortcuts::avx2()) {
                    rotateRowAvx2(src, W, H, out, n, xi + x0, yf, cosA, sinA, cx, cy);
                    continue;
                }
#endif
                rotateRow(src, W, H, out, n, xi + x0, yf, cosA, sinA, cx, cy);
            }
        }
    }
}

// A quarter turn as a map of destination (x, y) to source (x * ax + y * bx + cx,
// x * ay + y * by + cy).
struct Turn
{
    int ax, bx, cx, ay, by, cy;
};

Turn turnOf(int angle, int W, int H, int w, int h)
{
    switch (angle) {
    case 90:
        return {0, 1, (W - h) / 2, -1, 0, H - 1 - (H - w) / 2};
    case 180:
        return {-1, 0, W - 1 - (W - w) / 2, 0, -1, H - 1 - (H - h) / 2};
    case 270:
        return {0, -1, W - 1 - (W - h) / 2, 1, 0, (H - w) / 2};
    default:
        return {1, 0, (W - w) / 2, 0, 1, (H - h) / 2};
    }
}

// The destination columns [from, to) of row y whose source lies inside 0 .. n - 1
// along one source axis: k * x + c within range, with k in {-1, 0, 1}.
void limitColumns(int k, int64_t c, int n, int &from, int &to)
{
    if (k == 0) {
        if (c < 0 || c >= n)
            to = from;
        return;
    }
    // k = 1: 0 <= x + c < n; k = -1: 0 <= c - x < n.
    const int64_t lo = k > 0 ? -c : c - (n - 1);
    const int64_t hi = k > 0 ? n - c : c + 1;
    from = int(qMax<int64_t>(from, lo));
    to = int(qMin<int64_t>(to, hi));
}

LV_KERNEL_CLONES void turnBlock(const uint32_t *src, int W, uint32_t *dst, int w, const Turn &t, int y0, int y1,
                                int x0, int x1, int H)
{
    const int64_t step = t.ax + int64_t(t.ay) * W;
    for (int y = y0; y < y1; ++y) {
        int from = x0, to = x1;
        limitColumns(t.ax, int64_t(t.bx) * y + t.cx, W, from, to);
        limitColumns(t.ay, int64_t(t.by) * y + t.cy, H, from, to);
        if (from >= to)
            continue;
        const uint32_t *p = src + (int64_t(t.ay) * from + int64_t(t.by) * y + t.cy) * W
                            + (int64_t(t.ax) * from + int64_t(t.bx) * y + t.cx);
        uint32_t *out = dst + int64_t(y) * w;
        for (int x = from; x < to; ++x, p += step)
            out[x] = over(*p, out[x]);
    }
}

void kernelRotate90x(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int angle = band.value(QStringLiteral("angle")).toInt();
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    runner->initProgress(req, startY, endY);
    const int W = req->srcWidth, H = req->srcHeight, w = req->dstWidth, h = req->dstHeight;
    if (!req->src || !req->dst || W < 1 || H < 1 || w < 1)
        return;
    const auto *src = reinterpret_cast<const uint32_t *>(req->src);
    auto *dst = reinterpret_cast<uint32_t *>(req->dst);
    const Turn t = turnOf(angle, W, H, w, h);
    const int first = qMax(startY, 0);
    const int last = qMin(endY, h);
    // Blocks of 16 rows by 256 columns: a turned row reads a source column, so
    // neighbouring rows share the source's cache lines.
    constexpr int kRows = 16;
    constexpr int kColumns = 256;
    for (int y0 = first; y0 < last; y0 += kRows) {
        const int y1 = qMin(y0 + kRows, last);
        for (int x0 = 0; x0 < w; x0 += kColumns)
            turnBlock(src, W, dst, w, t, y0, y1, x0, qMin(x0 + kColumns, w), H);
        for (int y = y0; y < y1; ++y)
            runner->stepProgress();
    }
}

} // namespace

// Offsets and centre offsets are positions in the rotated frame; the bounds keep
// them, and the truncated row and column, within integer range.
LV_FILTER_KERNEL("Rotate", kernelRotate, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addReal(QStringLiteral("ssx"), 0.0, -1.0e6, 1.0e6)
                     .addReal(QStringLiteral("ssy"), 0.0, -1.0e6, 1.0e6)
                     .addReal(QStringLiteral("cosAngle"), 1.0, -1.0, 1.0)
                     .addReal(QStringLiteral("sinAngle"), 0.0, -1.0, 1.0)
                     .addReal(QStringLiteral("centerOffsetX"), 0.0, -1.0e6, 1.0e6)
                     .addReal(QStringLiteral("centerOffsetY"), 0.0, -1.0e6, 1.0e6));

// 90, 180 and 270 turn; any other angle copies.
LV_FILTER_KERNEL("Rotate90x", kernelRotate90x, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addInt(QStringLiteral("angle"), 90, -1, 360));
