#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelBilinear.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <QPointF>
#include <cmath>

namespace {

enum class Mapping { Square, Root, Swirl, Cylinder };

Mapping mappingOf(const QString &type)
{
    if (type == QLatin1String("reverseFisheye") || type == QLatin1String("pinch"))
        return Mapping::Root;
    if (type == QLatin1String("circleSwirl"))
        return Mapping::Swirl;
    if (type == QLatin1String("cilinderMirror"))
        return Mapping::Cylinder;
    // "fisheye", "punch" and anything else.
    return Mapping::Square;
}

// What a band of "Circle" needs: the mapping, its centre, radius, strength s and
// divisor q, and the image sides.
struct Circle
{
    Mapping mapping = Mapping::Square;
    bool border = false;
    int cx = 0, cy = 0;
    double R = 0;
    float s = 0, q = 1;
    int W = 0, H = 0;
};

// Pixels first .. last - 1 of a destination row. The square and root mappings
// move a pixel along its ray from the centre, whose direction (cos a, sin a) is
// (dx, dy) / r.
LV_KERNEL_CLONES void circleRow(const Circle &c, const uint32_t *src, int y, int first, int last, uint32_t *d)
{
    const int W = c.W, H = c.H;
    const double dy = c.cy - y;
    const double dy2 = dy * dy;
    for (int x = first; x < last; ++x) {
        const double dx = c.cx - x;
        const double r = std::sqrt(dx * dx + dy2);
        // A pixel beyond the circle samples its own position. With the middle as
        // centre that is the top-left pixel of an even-sized image; on odd sides the
        // right and bottom corners lie beyond as well.
        double sx = x, sy = y;
        if (r < c.R) {
            switch (c.mapping) {
            case Mapping::Cylinder:
                sx = std::abs(std::atan2(dy, dx) * W / 6.2831852);
                sy = std::abs(r * H / c.R);
                break;
            case Mapping::Swirl: {
                const double a = std::atan2(dy, dx) + r / c.s;
                sx = c.cx - std::cos(a) * r;
                sy = c.cy - std::sin(a) * r;
                break;
            }
            case Mapping::Square:
            case Mapping::Root: {
                double r2;
                if (c.mapping == Mapping::Square) {
                    const double t = r * r / c.R;
                    r2 = c.s == 1.0f ? t : (r + (t - r) * c.s) / c.q;
                } else {
                    const double t = std::sqrt(c.R * r);
                    r2 = (r + (t - r) * c.s) / c.q;
                }
                // At the centre itself the ray is the angle 0.
                const double k = r > 0.0 ? r2 / r : 0.0;
                sx = r > 0.0 ? c.cx - dx * k : c.cx - r2;
                sy = c.cy - dy * k;
                break;
            }
            }
            if (c.border && (sx < 0.0 || sx > W - 1 || sy < 0.0 || sy > H - 1))
                continue;
        } else if (c.border) {
            continue;
        }
        const uint32_t p = ImageMath::bicubicInterpolate(src, W, H, float(sx), float(sy), ImageMath::OverflowNone, 0);
        d[x] = KernelBand::clampedArgb(KernelBand::alphaOf(p), KernelBand::redOf(p), KernelBand::greenOf(p),
                                       KernelBand::blueOf(p));
    }
}

#if defined(__x86_64__)
// The cubic convolution weight of ImageMath::cubicWeight for eight distances t,
// with the same operations in the same order.
LV_AVX2 inline __m256 circleCubicWeights(__m256 t)
{
    const __m256 a = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), t);
    const __m256 aa = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(7.5f), a), a);
    const __m256 near = _mm256_div_ps(
        _mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(aa, a), _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(13.5f), a), a)),
                      _mm256_set1_ps(6.0f)),
        _mm256_set1_ps(6.0f));
    const __m256 bb = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(4.5f), a), a);
    const __m256 far = _mm256_div_ps(
        _mm256_add_ps(_mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(22.5f), a), a),
                                                  _mm256_mul_ps(bb, a)),
                                    _mm256_mul_ps(_mm256_set1_ps(36.0f), a)),
                      _mm256_set1_ps(18.0f)),
        _mm256_set1_ps(6.0f));
    const __m256 one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f);
    const __m256 w = _mm256_blendv_ps(far, near, _mm256_cmp_ps(a, one, _CMP_LT_OQ));
    return _mm256_and_ps(w, _mm256_cmp_ps(a, two, _CMP_LT_OQ));
}

// Sample positions of the square and root mappings for the four pixels x .. x + 3
// of row y (the double-precision arithmetic of circleRow), with the lanes whose
// result is written: all of them without "border", else those inside the circle
// whose sample lies within the image.
LV_AVX2 inline void circlePositions4(const Circle &c, int x, int y, double dy, double dy2, __m128 &sx, __m128 &sy,
                                     __m128i &written)
{
    const __m256d xs = _mm256_add_pd(_mm256_set1_pd(double(x)), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
    const __m256d cx = _mm256_set1_pd(double(c.cx)), cy = _mm256_set1_pd(double(c.cy));
    const __m256d dx = _mm256_sub_pd(cx, xs);
    const __m256d dyv = _mm256_set1_pd(dy);
    const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_set1_pd(dy2)));
    const __m256d R = _mm256_set1_pd(c.R);
    const __m256d s = _mm256_set1_pd(double(c.s)), q = _mm256_set1_pd(double(c.q));
    __m256d r2;
    if (c.mapping == Mapping::Square) {
        const __m256d t = _mm256_div_pd(_mm256_mul_pd(r, r), R);
        r2 = c.s == 1.0f ? t : _mm256_div_pd(_mm256_add_pd(r, _mm256_mul_pd(_mm256_sub_pd(t, r), s)), q);
    } else {
        const __m256d t = _mm256_sqrt_pd(_mm256_mul_pd(R, r));
        r2 = _mm256_div_pd(_mm256_add_pd(r, _mm256_mul_pd(_mm256_sub_pd(t, r), s)), q);
    }
    const __m256d zero = _mm256_setzero_pd();
    const __m256d positive = _mm256_cmp_pd(r, zero, _CMP_GT_OQ);
    const __m256d k = _mm256_and_pd(_mm256_div_pd(r2, r), positive);
    const __m256d inCircle = _mm256_cmp_pd(r, R, _CMP_LT_OQ);
    __m256d px = _mm256_blendv_pd(_mm256_sub_pd(cx, r2), _mm256_sub_pd(cx, _mm256_mul_pd(dx, k)), positive);
    __m256d py = _mm256_sub_pd(cy, _mm256_mul_pd(dyv, k));
    px = _mm256_blendv_pd(xs, px, inCircle);
    py = _mm256_blendv_pd(_mm256_set1_pd(double(y)), py, inCircle);
    __m256d keep = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    if (c.border) {
        const __m256d right = _mm256_set1_pd(double(c.W - 1)), bottom = _mm256_set1_pd(double(c.H - 1));
        const __m256d within =
            _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(px, zero, _CMP_GE_OQ), _mm256_cmp_pd(px, right, _CMP_LE_OQ)),
                          _mm256_and_pd(_mm256_cmp_pd(py, zero, _CMP_GE_OQ), _mm256_cmp_pd(py, bottom, _CMP_LE_OQ)));
        keep = _mm256_and_pd(inCircle, within);
    }
    sx = _mm256_cvtpd_ps(px);
    sy = _mm256_cvtpd_ps(py);
    // One 32-bit lane per 64-bit mask.
    written = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(keep), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}

// What the bicubic samples of eight pixels need: the weights of ImageMath::
// bicubicInterpolate (wx[k][l], wy[k][l] for pixel l), the positions, the offset of
// each 4 x 4 window's first pixel and the pixels whose window lies inside the
// image (bit l).
struct CircleGroup
{
    alignas(32) float wx[4][8];
    alignas(32) float wy[4][8];
    alignas(32) float fx[8];
    alignas(32) float fy[8];
    alignas(32) int32_t corner[8];
    int inside = 0;
};

// The eight samples of a group into out (not yet lowered to the alpha).
typedef void (*CircleSamples)(const Circle &c, const uint32_t *src, const CircleGroup &g, uint32_t *out);

// The sums of ImageMath::bicubicInterpolate in its order, for the taps of pixel i
// of each 16-byte row of four: its four channels as 32-bit lanes.
inline __m128i circleTapBytes(int i)
{
    return _mm_setr_epi8(char(4 * i), -1, -1, -1, char(4 * i + 1), -1, -1, -1, char(4 * i + 2), -1, -1, -1,
                         char(4 * i + 3), -1, -1, -1);
}

// Samples two at a time, one pixel's four channels in each half of a vector. A
// pair with either window across the edge goes through the portable sampler.
LV_AVX2 void circleSamplesAvx2(const Circle &c, const uint32_t *src, const CircleGroup &g, uint32_t *out)
{
    const int W = c.W, H = c.H;
    __m256i tap[4];
    for (int i = 0; i < 4; ++i)
        tap[i] = _mm256_broadcastsi128_si256(circleTapBytes(i));
    const __m256 zero = _mm256_setzero_ps(), full = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
    for (int l = 0; l < 8; l += 2) {
        if ((g.inside >> l & 3) != 3) {
            for (int m = l; m < l + 2; ++m)
                out[m] = ImageMath::bicubicInterpolate(src, W, H, g.fx[m], g.fy[m], ImageMath::OverflowNone, 0);
            continue;
        }
        const uint32_t *pa = src + g.corner[l], *pb = src + g.corner[l + 1];
        // The weights of sample l in the low half, of l + 1 in the high one.
        const __m256i halves = _mm256_setr_epi32(l, l, l, l, l + 1, l + 1, l + 1, l + 1);
        // Sums start from their first product: adding it to zero gives the same
        // value (at most the sign of a zero differs, which no later step shows).
        __m256 v;
        for (int j = 0; j < 4; ++j) {
            const __m256i rows =
                _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pa + int64_t(W) * j)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(pb + int64_t(W) * j)));
            __m256 row;
            for (int i = 0; i < 4; ++i) {
                const __m256 w = _mm256_permutevar8x32_ps(_mm256_load_ps(g.wx[i]), halves);
                const __m256 term = _mm256_mul_ps(w, _mm256_cvtepi32_ps(_mm256_shuffle_epi8(rows, tap[i])));
                row = i == 0 ? term : _mm256_add_ps(row, term);
            }
            const __m256 term = _mm256_mul_ps(_mm256_permutevar8x32_ps(_mm256_load_ps(g.wy[j]), halves), row);
            v = j == 0 ? term : _mm256_add_ps(v, term);
        }
        v = _mm256_min_ps(_mm256_max_ps(v, zero), full);
        const __m256i ints = _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_add_ps(v, half)));
        const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(ints, ints), _mm256_setzero_si256());
        out[l] = uint32_t(_mm256_cvtsi256_si32(bytes));
        out[l + 1] = uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1)));
    }
}

#define LV_AVX512 __attribute__((target("arch=x86-64-v4")))

// GCC 12's AVX-512 intrinsics start from self-initialised vectors, which its
// uninitialised-value warnings report inside every caller (clang has only the
// first of the two).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Samples four at a time with AVX-512, one pixel's channels in each quarter of a
// vector, in the same operations as circleSamplesAvx2.
LV_AVX512 void circleSamplesAvx512(const Circle &c, const uint32_t *src, const CircleGroup &g, uint32_t *out)
{
    const int W = c.W, H = c.H;
    __m512i tap[4];
    for (int i = 0; i < 4; ++i)
        tap[i] = _mm512_broadcast_i32x4(circleTapBytes(i));
    const __m512 zero = _mm512_setzero_ps(), full = _mm512_set1_ps(255.0f), half = _mm512_set1_ps(0.5f);
    for (int l = 0; l < 8; l += 4) {
        if ((g.inside >> l & 15) != 15) {
            for (int m = l; m < l + 4; ++m)
                out[m] = ImageMath::bicubicInterpolate(src, W, H, g.fx[m], g.fy[m], ImageMath::OverflowNone, 0);
            continue;
        }
        const __m512i quarters = _mm512_setr_epi32(l, l, l, l, l + 1, l + 1, l + 1, l + 1, l + 2, l + 2, l + 2, l + 2,
                                                   l + 3, l + 3, l + 3, l + 3);
        __m512 wx[4], wy[4];
        for (int k = 0; k < 4; ++k) {
            wx[k] = _mm512_permutexvar_ps(quarters, _mm512_zextps256_ps512(_mm256_load_ps(g.wx[k])));
            wy[k] = _mm512_permutexvar_ps(quarters, _mm512_zextps256_ps512(_mm256_load_ps(g.wy[k])));
        }
        __m512 v;
        for (int j = 0; j < 4; ++j) {
            const int64_t at = int64_t(W) * j;
            const auto window = [&](int m) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + g.corner[m] + at));
            };
            __m512i rows = _mm512_zextsi128_si512(window(l));
            rows = _mm512_inserti32x4(rows, window(l + 1), 1);
            rows = _mm512_inserti32x4(rows, window(l + 2), 2);
            rows = _mm512_inserti32x4(rows, window(l + 3), 3);
            __m512 row;
            for (int i = 0; i < 4; ++i) {
                const __m512 term = _mm512_mul_ps(wx[i], _mm512_cvtepi32_ps(_mm512_shuffle_epi8(rows, tap[i])));
                row = i == 0 ? term : _mm512_add_ps(row, term);
            }
            const __m512 term = _mm512_mul_ps(wy[j], row);
            v = j == 0 ? term : _mm512_add_ps(v, term);
        }
        v = _mm512_min_ps(_mm512_max_ps(v, zero), full);
        const __m512 rounded = _mm512_roundscale_ps(_mm512_add_ps(v, half), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + l), _mm512_cvtepi32_epi8(_mm512_cvttps_epi32(rounded)));
    }
}
#pragma GCC diagnostic pop

// The square and root mappings of circleRow, eight pixels at a time: positions
// in double precision four at once, then the bicubic samples through samples,
// with the weights and sums of ImageMath::bicubicInterpolate in its order. A
// sample whose 4 x 4 window does not lie inside the image goes through the
// portable sampler.
LV_AVX2 void circleRowAvx2(const Circle &c, const uint32_t *src, int y, uint32_t *d, CircleSamples samples)
{
    const int W = c.W, H = c.H;
    const double dy = c.cy - y;
    const double dy2 = dy * dy;
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i left = _mm256_set1_epi32(0), right = _mm256_set1_epi32(W - 2), bottom = _mm256_set1_epi32(H - 2);
    const __m256 zero = _mm256_setzero_ps();
    CircleGroup g;
    int x = 0;
    for (; x + 8 <= W; x += 8) {
        __m128 sx0, sy0, sx1, sy1;
        __m128i w0, w1;
        circlePositions4(c, x, y, dy, dy2, sx0, sy0, w0);
        circlePositions4(c, x + 4, y, dy, dy2, sx1, sy1, w1);
        const int writtenMask = _mm_movemask_ps(_mm_castsi128_ps(w0)) | _mm_movemask_ps(_mm_castsi128_ps(w1)) << 4;
        if (writtenMask == 0)
            continue;
        const __m256 sx = _mm256_set_m128(sx1, sx0), sy = _mm256_set_m128(sy1, sy0);
        // floorIndex: the truncation, less one below zero (NaN and huge values give
        // a lane that is not inside).
        const __m256i xBelow = _mm256_castps_si256(_mm256_cmp_ps(sx, zero, _CMP_LT_OQ));
        const __m256i yBelow = _mm256_castps_si256(_mm256_cmp_ps(sy, zero, _CMP_LT_OQ));
        const __m256i x0 = _mm256_sub_epi32(_mm256_cvttps_epi32(sx), _mm256_and_si256(xBelow, one));
        const __m256i y0 = _mm256_sub_epi32(_mm256_cvttps_epi32(sy), _mm256_and_si256(yBelow, one));
        // x0 > 0, x0 + 2 < W, y0 > 0, y0 + 2 < H.
        const __m256i inside = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(x0, left), _mm256_cmpgt_epi32(right, x0)),
            _mm256_and_si256(_mm256_cmpgt_epi32(y0, left), _mm256_cmpgt_epi32(bottom, y0)));
        g.inside = _mm256_movemask_ps(_mm256_castsi256_ps(inside));
        for (int k = 0; k < 4; ++k) {
            const __m256i offset = _mm256_set1_epi32(k - 1);
            const __m256 tx = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(x0, offset)), sx);
            const __m256 ty = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(y0, offset)), sy);
            _mm256_store_ps(g.wx[k], circleCubicWeights(tx));
            _mm256_store_ps(g.wy[k], circleCubicWeights(ty));
        }
        _mm256_store_si256(reinterpret_cast<__m256i *>(g.corner),
                           _mm256_add_epi32(_mm256_sub_epi32(x0, one),
                                            _mm256_mullo_epi32(_mm256_sub_epi32(y0, one), _mm256_set1_epi32(W))));
        _mm256_store_ps(g.fx, sx);
        _mm256_store_ps(g.fy, sy);
        alignas(32) uint32_t out[8];
        samples(c, src, g, out);
        const __m256i pixels = _mm256_load_si256(reinterpret_cast<const __m256i *>(out));
        const __m256i alpha = _mm256_shuffle_epi8(
            pixels, _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7, 7, 11,
                                     11, 11, 11, 15, 15, 15, 15));
        const __m256i clamped = _mm256_min_epu8(pixels, alpha);
        if (writtenMask == 255) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x), clamped);
        } else {
            _mm256_maskstore_epi32(reinterpret_cast<int *>(d + x), _mm256_setr_m128i(w0, w1), clamped);
        }
    }
    circleRow(c, src, y, x, W, d);
}
#endif

// The inside of the circle around the centre through the farthest corner remapped:
// fisheye and punch push pixels out (square of the distance), reverse fisheye and
// pinch pull them in (root of the distance), the swirl turns them by their
// distance, the cylinder mirror unrolls the angle across the width. Samples are
// bicubic, transparent outside the image; with "border" a pixel whose sample falls
// outside is left as it was.
void kernelCircle(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    Circle c;
    c.W = im.width;
    c.H = im.height;
    c.mapping = mappingOf(band.value(QStringLiteral("type")).toString());
    c.border = band.value(QStringLiteral("border")).toInt() != 0;
    const auto point = band.constFind(QStringLiteral("pointparameters"));
    if (point != band.constEnd()) {
        const QPointF p = point->toMap().value(QStringLiteral("centerpos")).toPointF();
        // Centres off the image are brought to its edge, so that the radius stays finite.
        c.cx = int(qBound(0.0, std::isfinite(p.x()) ? p.x() : 0.5, 1.0) * c.W);
        c.cy = int(qBound(0.0, std::isfinite(p.y()) ? p.y() : 0.5, 1.0) * c.H);
        const double mx = qMax(c.W - c.cx, c.cx);
        const double my = qMax(c.H - c.cy, c.cy);
        c.R = std::sqrt(mx * mx + my * my);
    } else {
        c.cx = c.W / 2;
        c.cy = c.H / 2;
        c.R = std::sqrt(double(c.cx) * c.cx + double(c.cy) * c.cy);
    }
    c.s = float(band.value(QStringLiteral("amount")).toInt()) / 100.0f;
    if (c.mapping == Mapping::Swirl && c.s == 0.0f)
        c.s = 1.0f;
    if (c.mapping == Mapping::Root)
        c.q = 2.0f * c.s + 1.0f;
    if (c.mapping == Mapping::Square && c.s < 0.0f)
        c.q = 1.0f - c.s;
#if defined(__x86_64__)
    const bool avx2 = KernelShortcuts::avx2() && (c.mapping == Mapping::Square || c.mapping == Mapping::Root);
    const CircleSamples samples = KernelShortcuts::avx512() ? circleSamplesAvx512 : circleSamplesAvx2;
#endif
    // Rows go to the filter threads as they come free.
    KernelBand::RowBlocks blocks(req, band, im.height, 16, 4, runner);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int y = top; y < bottom; ++y) {
#if defined(__x86_64__)
            if (avx2)
                circleRowAvx2(c, im.src, y, im.dstRow(y), samples);
            else
#endif
                circleRow(c, im.src, y, 0, c.W, im.dstRow(y));
        }
    }
}

} // namespace

// The fisheye panel sends -100 .. 100 and the type "fisheye".
LV_FILTER_KERNEL("Circle", kernelCircle, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addText(QStringLiteral("type"), QStringLiteral("fisheye"))
                     .addInt(QStringLiteral("amount"), 50, -100, 100)
                     .addInt(QStringLiteral("border"), 0, 0, 1));
