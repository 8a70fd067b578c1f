#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelBicubic.h"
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

// The square and root mappings of circleRow, eight pixels at a time: positions
// in double precision four at once, then the bicubic samples through samples,
// with the weights and sums of ImageMath::bicubicInterpolate in its order. A
// sample whose 4 x 4 window does not lie inside the image goes through the
// portable sampler.
LV_AVX2 void circleRowAvx2(const Circle &c, const uint32_t *src, int y, uint32_t *d, KernelBicubic::Samples samples)
{
    const int W = c.W, H = c.H;
    const double dy = c.cy - y;
    const double dy2 = dy * dy;
    KernelBicubic::Group g;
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
        KernelBicubic::prepare(g, sx, sy, W, H);
        alignas(32) uint32_t out[8];
        samples(src, W, H, ImageMath::OverflowNone, g, out);
        const __m256i clamped = KernelBicubic::clampedToAlpha(out);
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
    const KernelBicubic::Samples samples = KernelBicubic::samples();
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
