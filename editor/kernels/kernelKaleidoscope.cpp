#include "FilterKernelRegistry.h"
#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelBilinear.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <QPointF>
#include <cmath>
#include <cstring>

namespace {

constexpr double kKaleidoscopeWedge = M_PI / 3.0;
// The most columns kaleidoscopePositions takes at once.
constexpr int kKaleidoscopeSpan = 64;

typedef double KaleidoscopeV4d __attribute__((vector_size(32)));
typedef int64_t KaleidoscopeV4l __attribute__((vector_size(32)));
typedef int32_t KaleidoscopeV8i __attribute__((vector_size(32)));

// Folds vectors into the first 60-degree wedge after turning them back by rho: the
// six wedges map onto one, every second one mirrored. A vector of angle a (after
// the turn, in 0 .. 2 pi) lies in wedge s = ceil(a / 60 degrees) - 1 and goes to
// the angle a - s x 60 degrees, or 60 degrees minus that in odd wedges: a turn or a
// mirror fixed per wedge, vx' = vx c - vy sn, vy' = vx sn + vy c with c and sn the
// cosine and sine of the wedge's angle phi, the mirror the same of (vx, -vy).
class KaleidoscopeFold
{
public:
    // c or sn as the bits of doubles: of wedges -1 .. 2 (the upper half, angle 0
    // and 180 degrees included) and of wedges 3 .. 5 (the fourth entry unused), so
    // that four lanes pick theirs from either by one shuffle of 32-bit halves.
    struct Table
    {
        KaleidoscopeV8i upper, lower;
    };

    explicit KaleidoscopeFold(double rho)
        : mCos(std::cos(rho))
        , mSin(std::sin(rho))
    {
        double c[8] = {}, sn[8] = {};
        for (int s = -1; s <= 5; ++s) {
            // Even wedges turn by -(rho + s x 60 degrees); odd ones mirror about
            // the line at half of (s + 1) x 60 degrees + rho.
            const double phi = s % 2 == 1 ? (s + 1) * kKaleidoscopeWedge + rho : -(rho + s * kKaleidoscopeWedge);
            c[s + 1] = std::cos(phi);
            sn[s + 1] = std::sin(phi);
        }
        std::memcpy(&mCosines.upper, c, sizeof mCosines.upper);
        std::memcpy(&mCosines.lower, c + 4, sizeof mCosines.lower);
        std::memcpy(&mSines.upper, sn, sizeof mSines.upper);
        std::memcpy(&mSines.lower, sn + 4, sizeof mSines.lower);
    }

    const Table &cosines() const { return mCosines; }
    const Table &sines() const { return mSines; }
    double cosRho() const { return mCos; }
    double sinRho() const { return mSin; }
    // Halves of the two, exact: a product with one, or a difference of such
    // products, is half the one with the whole value.
    double halfCosRho() const { return 0.5 * mCos; }
    double halfSinRho() const { return 0.5 * mSin; }

private:
    double mCos;
    double mSin;
    Table mCosines, mSines;
};

// What a row of the kaleidoscope needs: the fold, the zoom k, the image middle
// (mx, my), where the effect centre moves the samples (ox, oy) and the source.
struct KaleidoscopeRows
{
    KaleidoscopeFold fold;
    double k = 1.0;
    double mx = 0, my = 0;
    int ox = 0, oy = 0;
    const uint32_t *src = nullptr;
    int W = 0, H = 0;
};

// The doubles of the table at the 32-bit halves the indexes hold in each lane,
// from its upper half where the lane of upper is set, else from its lower one.
LV_KERNEL_INLINE KaleidoscopeV4d pickFour(const KaleidoscopeFold::Table &t, const KaleidoscopeV4l &upper,
                                          const KaleidoscopeV8i &upperIndex, const KaleidoscopeV8i &lowerIndex)
{
    KaleidoscopeV4l fromUpper, fromLower;
#if defined(__clang__)
    int32_t table[8], at[8], picked[8];
    std::memcpy(table, &t.upper, sizeof table);
    std::memcpy(at, &upperIndex, sizeof at);
    for (int i = 0; i < 8; ++i)
        picked[i] = table[at[i] & 7];
    std::memcpy(&fromUpper, picked, sizeof fromUpper);
    std::memcpy(table, &t.lower, sizeof table);
    std::memcpy(at, &lowerIndex, sizeof at);
    for (int i = 0; i < 8; ++i)
        picked[i] = table[at[i] & 7];
    std::memcpy(&fromLower, picked, sizeof fromLower);
#else
    const KaleidoscopeV8i u = __builtin_shuffle(t.upper, upperIndex);
    const KaleidoscopeV8i l = __builtin_shuffle(t.lower, lowerIndex);
    std::memcpy(&fromUpper, &u, sizeof fromUpper);
    std::memcpy(&fromLower, &l, sizeof fromLower);
#endif
    const KaleidoscopeV4l bits = upper ? fromUpper : fromLower;
    KaleidoscopeV4d v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Folds four vectors (x, y) at once, given them turned back by rho as u = x cos rho
// + y sin rho and half of w = y cos rho - x sin rho. The wedge is told by the
// sides of the wedge boundaries (u, w) lies on, without computing its angle: in
// the upper half (w > 0, or w = 0 and u < 0) the number of the boundaries at 60
// and 120 degrees below its angle, at angle 0 itself -1, in the lower half 3 and
// the number of those at 240 and 300 degrees below it; the cross product of a
// boundary's direction with (u, w) is positive when the angle lies less than half
// a circle beyond it. With h = w / 2 and v = u sin 60 degrees, those cross
// products are h - v and -(h + v) (60 and 120 degrees), v - h and h + v (240 and
// 300 degrees): a negated difference rounds as the difference of the swapped
// terms. The zero vector comes out as zero, perhaps of the other sign.
LV_KERNEL_INLINE void foldFour(const KaleidoscopeFold &f, KaleidoscopeV4d &x, KaleidoscopeV4d &y,
                               const KaleidoscopeV4d &u, const KaleidoscopeV4d &halfW)
{
    typedef KaleidoscopeV4d v4d;
    typedef KaleidoscopeV4l v4l;
    typedef KaleidoscopeV8i v8i;
    constexpr double kSin60 = 0.86602540378443864676;
    const v4d sinU = kSin60 * u;
    const v4d t = halfW - sinU, p = halfW + sinU;
    // Comparisons are -1 where true, in both 32-bit halves of a lane.
    auto halves = [](const v4l &m) {
        v8i h;
        std::memcpy(&h, &m, sizeof h);
        return h;
    };
    const v4l upper = halfW >= 0.0;
    const v8i atZero = halves((halfW == 0.0) & ~(u < 0.0));
    const v8i upperCount = halves(t > 0.0) + halves(p < 0.0);
    const v8i lowerCount = halves(t < 0.0) + halves(p > 0.0);
    // Table entry n is the halves 2 n and 2 n + 1: n = 1 + the count in the upper
    // half (0 at angle 0, where the count is 0), the count in the lower one.
    const v8i firstHalves = {0, 1, 0, 1, 0, 1, 0, 1};
    const v8i upperIndex = firstHalves + 2 - 2 * (upperCount - atZero);
    const v8i lowerIndex = firstHalves - 2 * lowerCount;
    const v4d c = pickFour(f.cosines(), upper, upperIndex, lowerIndex);
    const v4d sn = pickFour(f.sines(), upper, upperIndex, lowerIndex);
    // Wedges 1, 3 and 5 mirror: a count of 1 in the upper half, an even one in the
    // lower. There y turns negative: x c - (-y) sn and x sn + (-y) c round as
    // x c + y sn and x sn - y c.
    const v4l upperOdd = (t > 0.0) ^ (p < 0.0);
    const v4l lowerEven = (t < 0.0) == (p > 0.0);
    const v4l mirror = upper ? upperOdd : lowerEven;
    const v4l sign = {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN};
    v4l yBits;
    std::memcpy(&yBits, &y, sizeof yBits);
    yBits ^= sign & mirror;
    v4d my;
    std::memcpy(&my, &yBits, sizeof my);
    const v4d nx = x * c - my * sn;
    y = x * sn + my * c;
    x = nx;
}

// The same, turning (x, y) here.
LV_KERNEL_INLINE void foldFour(const KaleidoscopeFold &f, KaleidoscopeV4d &x, KaleidoscopeV4d &y)
{
    foldFour(f, x, y, x * f.cosRho() + y * f.sinRho(), y * f.halfCosRho() - x * f.halfSinRho());
}

// Columns go through the folds in runs of kKaleidoscopeGroups groups of four: the
// chain of one group's three folds is long, and the next group's work fills its
// waits.
constexpr int kKaleidoscopeGroups = 2;
constexpr int kKaleidoscopeRun = 4 * kKaleidoscopeGroups;
static_assert(kKaleidoscopeSpan % kKaleidoscopeRun == 0, "spans hold whole runs");

// What the first fold of columns x0 .. x0 + n - 1 (at most kKaleidoscopeSpan)
// takes from the column alone, the same on every row: vx = x - mx as a float, and
// its products with cos rho and half sin rho; zero past the last column up to the end
// of its run.
struct KaleidoscopeColumns
{
    int x0 = 0, n = 0;
    alignas(32) double vx[kKaleidoscopeSpan];
    alignas(32) double vxCos[kKaleidoscopeSpan];
    alignas(32) double vxHalfSin[kKaleidoscopeSpan];

    KaleidoscopeColumns(const KaleidoscopeRows &r, int first, int last)
        : x0(first)
        , n(last - first)
    {
        for (int i = 0; i < padded(); ++i) {
            vx[i] = i < n ? double(float(x0 + i - r.mx)) : 0.0;
            vxCos[i] = vx[i] * r.fold.cosRho();
            vxHalfSin[i] = vx[i] * r.fold.halfSinRho();
        }
    }

    int padded() const { return (n + kKaleidoscopeRun - 1) / kKaleidoscopeRun * kKaleidoscopeRun; }
};

// The sample positions of row y in the columns c: the three folds a run of
// columns at a time, then moved by the effect centre.
LV_KERNEL_CLONES void kaleidoscopePositions(const KaleidoscopeRows &r, int y, const KaleidoscopeColumns &c, float *sx,
                                            float *sy)
{
    typedef KaleidoscopeV4d v4d;
    constexpr int G = kKaleidoscopeGroups;
    const double k = r.k;
    const double fy = float(y - r.my);
    const double fyHalfCos = fy * r.fold.halfCosRho(), fySin = fy * r.fold.sinRho();
    alignas(32) double vx[kKaleidoscopeSpan], vy[kKaleidoscopeSpan];
    // The columns past the last run fold too and are not stored.
    const int padded = c.padded();
    for (int i = 0; i < padded; i += kKaleidoscopeRun) {
        v4d x[G], y4[G];
        for (int g = 0; g < G; ++g) {
            v4d xCos, xHalfSin;
            std::memcpy(&x[g], c.vx + i + 4 * g, sizeof x[g]);
            std::memcpy(&xCos, c.vxCos + i + 4 * g, sizeof xCos);
            std::memcpy(&xHalfSin, c.vxHalfSin + i + 4 * g, sizeof xHalfSin);
            y4[g] = v4d{fy, fy, fy, fy};
            foldFour(r.fold, x[g], y4[g], xCos + fySin, fyHalfCos - xHalfSin);
        }
        for (int pass = 0; pass < 2; ++pass) {
            for (int g = 0; g < G; ++g) {
                x[g] = x[g] * k - r.mx;
                y4[g] = y4[g] * k - r.my;
                foldFour(r.fold, x[g], y4[g]);
            }
        }
        for (int g = 0; g < G; ++g) {
            std::memcpy(vx + i + 4 * g, &x[g], sizeof x[g]);
            std::memcpy(vy + i + 4 * g, &y4[g], sizeof y4[g]);
        }
    }
    for (int i = 0; i < c.n; ++i) {
        sx[i] = float(vx[i] + r.ox);
        sy[i] = float(vy[i] + r.oy);
    }
}

// The bilinear samples (edges mirrored) at positions first .. last - 1 into dst.
void kaleidoscopeSamples(const KaleidoscopeRows &r, const float *sx, const float *sy, int first, int last,
                         uint32_t *dst)
{
    for (int i = first; i < last; ++i)
        dst[i] = ImageMath::bilinearInterpolate(r.src, r.W, r.H, sx[i], sy[i], ImageMath::OverflowMirror, 0);
}

#if defined(__x86_64__)
// The same samples four at a time: where all four positions have their 2 x 2
// neighbours inside the source, the integer bilinear samples come at once (the
// arithmetic of the portable sampler); other groups take them one by one.
LV_AVX2 void kaleidoscopeSamplesAvx2(const KaleidoscopeRows &r, const float *sx, const float *sy, int n,
                                     uint32_t *dst)
{
    const __m128 zero = _mm_setzero_ps(), scale = _mm_set1_ps(256.0f);
    // x < W - 1 and y < H - 1 (as floats) leave x0 + 1 and y0 + 1 in the source.
    const __m128 lastX = _mm_set1_ps(float(r.W - 1)), lastY = _mm_set1_ps(float(r.H - 1));
    const __m128i width = _mm_set1_epi32(r.W);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 u = _mm_loadu_ps(sx + i), v = _mm_loadu_ps(sy + i);
        // Comparisons with a number that is not finite are false.
        const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmplt_ps(u, lastX)),
                                         _mm_and_ps(_mm_cmpge_ps(v, zero), _mm_cmplt_ps(v, lastY)));
        if (_mm_movemask_ps(inside) != 15) {
            kaleidoscopeSamples(r, sx, sy, i, i + 4, dst);
            continue;
        }
        const __m128i x0 = _mm_cvttps_epi32(u), y0 = _mm_cvttps_epi32(v);
        const __m128i a = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(u, _mm_cvtepi32_ps(x0)), scale));
        const __m128i b = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(y0)), scale));
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(at), _mm_add_epi32(x0, _mm_mullo_epi32(y0, width)));
        const uint32_t *p[4] = {r.src + at[0], r.src + at[1], r.src + at[2], r.src + at[3]};
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), KernelBilinear::samples4(p, r.W, a, b));
    }
    kaleidoscopeSamples(r, sx, sy, i, n, dst);
}
#endif

// The image folded three times into mirrored wedges about its centre, turned by
// "angle" (plus a hundredth of a degree) and zoomed by 1 + "amount" / 100, then
// moved so that the effect centre "centerpos" leads; sampled bilinearly with
// mirrored edges and stored as sampled.
void kernelKaleidoscope(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int W = im.width;
    const int H = im.height;
    const double rho = (band.value(QStringLiteral("angle")).toInt() + 0.01) * M_PI / 180.0;
    KaleidoscopeRows r{KaleidoscopeFold(rho)};
    r.mx = float(W * 0.5);
    r.my = float(H * 0.5);
    r.k = band.value(QStringLiteral("amount")).toInt() / 100.0 + 1.0;
    r.src = im.src;
    r.W = W;
    r.H = H;
    const int q = W / 4;
    // The centre is held within one image size around the image.
    const QPointF c =
        band.value(QStringLiteral("pointparameters")).toMap().value(QStringLiteral("centerpos")).toPointF();
    auto offset = [q](double v, int size) {
        return int((std::isfinite(v) ? qBound(-1.0, v, 2.0) : 0.0) * size - q);
    };
    r.ox = offset(c.x(), W);
    r.oy = offset(c.y(), H);
    // In tiles: the samples of neighbouring pixels lie near each other in the
    // source, but a row crosses many wedges whose samples run down the source's
    // columns, touching a page of it for every pixel.
    constexpr int kTileRows = 16;
    constexpr int kTileColumns = kKaleidoscopeSpan;
#if defined(__x86_64__)
    // The four-at-once samples index the source with 32-bit offsets.
    const bool avx2 = KernelShortcuts::avx2() && int64_t(W) * H < (int64_t(1) << 31);
#endif
    float sx[kKaleidoscopeSpan], sy[kKaleidoscopeSpan];
    // Blocks of tile rows as the threads come free: a thread the machine holds
    // back leaves its rows to the others.
    KernelBand::RowBlocks blocks(req, band, qMin(H, req->dstHeight), kTileRows, kTileRows, runner);
    int y0 = 0, y1 = 0;
    while (blocks.next(y0, y1)) {
        for (int x0 = 0; x0 < W; x0 += kTileColumns) {
            const KaleidoscopeColumns columns(r, x0, qMin(x0 + kTileColumns, W));
            for (int y = y0; y < y1; ++y) {
                kaleidoscopePositions(r, y, columns, sx, sy);
                uint32_t *dst = im.dstRow(y) + x0;
#if defined(__x86_64__)
                if (avx2) {
                    kaleidoscopeSamplesAvx2(r, sx, sy, columns.n, dst);
                    continue;
                }
#endif
                kaleidoscopeSamples(r, sx, sy, 0, columns.n, dst);
            }
        }
    }
}

} // namespace

LV_FILTER_KERNEL("Kaleidoscope", kernelKaleidoscope, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 0, 0, 100)
        .addInt(QStringLiteral("angle"), 0, -180, 180)
        .addValue(QStringLiteral("pointparameters"), QMetaType::QVariantMap, QVariantMap()));
