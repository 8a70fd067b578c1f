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

// Folds vectors into the first 60-degree wedge after turning them back by rho: the
// six wedges map onto one, every second one mirrored. A vector of angle a (after
// the turn, in 0 .. 2 pi) lies in wedge s = ceil(a / 60 degrees) - 1 and goes to
// the angle a - s x 60 degrees, or 60 degrees minus that in odd wedges: a turn or a
// mirror fixed per wedge, held here as vx' = vx a + vy b, vy' = vx d + vy e.
class KaleidoscopeFold
{
public:
    // Each of the four coefficients of wedges -1 .. 5 in two vectors (the
    // eighth entry unused), so that four lanes pick theirs by one shuffle.
    struct Table
    {
        KaleidoscopeV4d low, high;
    };

    explicit KaleidoscopeFold(double rho)
        : mCos(std::cos(rho))
        , mSin(std::sin(rho))
    {
        double a[8] = {}, b[8] = {}, d[8] = {}, e[8] = {};
        for (int s = -1; s <= 5; ++s) {
            const bool mirror = s % 2 == 1;
            // Even wedges turn by -(rho + s x 60 degrees); odd ones mirror about
            // the line at half of (s + 1) x 60 degrees + rho.
            const double phi = mirror ? (s + 1) * kKaleidoscopeWedge + rho : -(rho + s * kKaleidoscopeWedge);
            const double c = std::cos(phi);
            const double sn = std::sin(phi);
            a[s + 1] = c;
            b[s + 1] = mirror ? sn : -sn;
            d[s + 1] = sn;
            e[s + 1] = mirror ? -c : c;
        }
        const double *columns[4] = {a, b, d, e};
        for (int m = 0; m < 4; ++m) {
            std::memcpy(&mTables[m].low, columns[m], sizeof mTables[m].low);
            std::memcpy(&mTables[m].high, columns[m] + 4, sizeof mTables[m].high);
        }
    }

    // Coefficient m (a, b, d, e) of the map of wedges -1 .. 5.
    const Table &table(int m) const { return mTables[m]; }
    double cosRho() const { return mCos; }
    double sinRho() const { return mSin; }

private:
    double mCos;
    double mSin;
    Table mTables[4];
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

// Entry[l] (0 .. 7) of the table in lane l.
LV_KERNEL_INLINE KaleidoscopeV4d pickFour(const KaleidoscopeFold::Table &t, KaleidoscopeV4l entry)
{
#if defined(__clang__)
    double all[8];
    std::memcpy(all, &t.low, sizeof t.low);
    std::memcpy(all + 4, &t.high, sizeof t.high);
    const KaleidoscopeV4d v = {all[entry[0]], all[entry[1]], all[entry[2]], all[entry[3]]};
    return v;
#else
    return __builtin_shuffle(t.low, t.high, entry);
#endif
}

// Folds four vectors at once. The wedge is told by the sides of the wedge
// boundaries the turned vector (u, w) lies on, without computing its angle: the
// number of the boundaries at 60, 120, ..., 300 degrees below its angle, and -1 at
// angle 0 itself; the cross product of a boundary's direction with (u, w) is
// positive when the angle lies less than half a circle beyond it. The zero vector
// stays.
LV_KERNEL_INLINE void foldFour(const KaleidoscopeFold &f, double *px, double *py)
{
    typedef KaleidoscopeV4d v4d;
    typedef KaleidoscopeV4l v4l;
    v4d x, y;
    std::memcpy(&x, px, sizeof x);
    std::memcpy(&y, py, sizeof y);
    constexpr double kSin60 = 0.86602540378443864676;
    const v4d u = x * f.cosRho() + y * f.sinRho();
    const v4d w = y * f.cosRho() - x * f.sinRho();
    const v4l upper = (w > 0.0) | ((w == 0.0) & (u < 0.0));
    // Comparisons are -1 where true.
    const v4l low = -((0.5 * w - kSin60 * u > 0.0) + (-0.5 * w - kSin60 * u > 0.0));
    const v4l high = 3 - ((-0.5 * w + kSin60 * u > 0.0) + (0.5 * w + kSin60 * u > 0.0));
    const v4l none = {-1, -1, -1, -1};
    const v4l wedge = upper ? low : (w == 0.0 ? none : high);
    const v4l entry = wedge + 1;
    const v4d a = pickFour(f.table(0), entry);
    const v4d b = pickFour(f.table(1), entry);
    const v4d d = pickFour(f.table(2), entry);
    const v4d e = pickFour(f.table(3), entry);
    const v4l still = (x == 0.0) & (y == 0.0);
    const v4d nx = still ? x : x * a + y * b;
    const v4d ny = still ? y : x * d + y * e;
    std::memcpy(px, &nx, sizeof nx);
    std::memcpy(py, &ny, sizeof ny);
}

// The sample positions of columns x0 .. x1 - 1 (at most kKaleidoscopeSpan) of row
// y: the three folds four columns at a time, then moved by the effect centre.
LV_KERNEL_CLONES void kaleidoscopePositions(const KaleidoscopeRows &r, int y, int x0, int x1, float *sx, float *sy)
{
    const double k = r.k;
    double vx[kKaleidoscopeSpan], vy[kKaleidoscopeSpan];
    const int n = x1 - x0;
    const double fy = float(y - r.my);
    for (int i = 0; i < n; ++i) {
        vx[i] = float(x0 + i - r.mx);
        vy[i] = fy;
    }
    // The columns past the last group of four fold too and are not stored.
    const int padded = (n + 3) & ~3;
    for (int i = n; i < padded; ++i) {
        vx[i] = 0.0;
        vy[i] = 0.0;
    }
    for (int i = 0; i < padded; i += 4) {
        typedef KaleidoscopeV4d v4d;
        foldFour(r.fold, vx + i, vy + i);
        for (int pass = 0; pass < 2; ++pass) {
            v4d a, b;
            std::memcpy(&a, vx + i, sizeof a);
            std::memcpy(&b, vy + i, sizeof b);
            a = a * k - r.mx;
            b = b * k - r.my;
            std::memcpy(vx + i, &a, sizeof a);
            std::memcpy(vy + i, &b, sizeof b);
            foldFour(r.fold, vx + i, vy + i);
        }
    }
    for (int i = 0; i < n; ++i) {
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
    for (int y0 = rows.first; y0 < rows.last; y0 += kTileRows) {
        const int y1 = qMin(y0 + kTileRows, rows.last);
        for (int x0 = 0; x0 < W; x0 += kTileColumns) {
            const int x1 = qMin(x0 + kTileColumns, W);
            for (int y = y0; y < y1; ++y) {
                kaleidoscopePositions(r, y, x0, x1, sx, sy);
                uint32_t *dst = im.dstRow(y) + x0;
#if defined(__x86_64__)
                if (avx2) {
                    kaleidoscopeSamplesAvx2(r, sx, sy, x1 - x0, dst);
                    continue;
                }
#endif
                kaleidoscopeSamples(r, sx, sy, 0, x1 - x0, dst);
            }
        }
        for (int y = y0; y < y1; ++y)
            runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Kaleidoscope", kernelKaleidoscope, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 0, 0, 100)
        .addInt(QStringLiteral("angle"), 0, -180, 180)
        .addValue(QStringLiteral("pointparameters"), QMetaType::QVariantMap, QVariantMap()));
