#include "FilterKernelRegistry.h"
#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelBilinear.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kKaleidoscopeWedge = M_PI / 3.0;
// The most columns kaleidoscopePositions takes at once: the width of a tile.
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
        for (int s = 0; s < 6; ++s) {
            const bool mirror = s % 2 == 1;
            mTurns[s] = Turn{c[s + 1], sn[s + 1], mirror ? -c[s + 1] : c[s + 1], mirror ? -sn[s + 1] : sn[s + 1]};
        }
        std::memcpy(&mCosines.upper, c, sizeof mCosines.upper);
        std::memcpy(&mCosines.lower, c + 4, sizeof mCosines.lower);
        std::memcpy(&mSines.upper, sn, sizeof mSines.upper);
        std::memcpy(&mSines.lower, sn + 4, sizeof mSines.lower);
    }

    // The fold of wedge s (0 .. 5) alone: x' = x c - y ysn, y' = x sn + y yc, where a
    // mirrored wedge's yc and ysn are -c and -sn (a product with -y rounds as the
    // negated product with y).
    struct Turn
    {
        double c, sn, yc, ysn;
    };
    const Turn &turn(int s) const { return mTurns[s]; }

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
    Turn mTurns[6];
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

// A stretch of a row, columns first .. last - 1, over which each of the three folds
// keeps one wedge, wedge[0] .. wedge[2] (0 .. 5); with wedge[0] = -1 one whose
// columns go through the folds one by one.
struct KaleidoscopeStretch
{
    int first = 0, last = 0;
    int8_t wedge[3] = {-1, -1, -1};
};

// The three sides of (x, y) the four-lane fold tells the wedge by, computed as it
// does: h (half of w, after the turn by rho), h - u sin 60 degrees and h + u sin 60
// degrees.
void kaleidoscopeSides(const KaleidoscopeFold &f, double x, double y, double side[3])
{
    constexpr double kSin60 = 0.86602540378443864676;
    const double u = x * f.cosRho() + y * f.sinRho();
    const double h = y * f.halfCosRho() - x * f.halfSinRho();
    const double sinU = kSin60 * u;
    side[0] = h;
    side[1] = h - sinU;
    side[2] = h + sinU;
}

// The wedge of sides none of which is zero, as the four-lane fold counts it.
int kaleidoscopeWedge(const double side[3])
{
    if (side[0] > 0.0)
        return (side[1] > 0.0) + (side[2] < 0.0);
    return 3 + (side[1] < 0.0) + (side[2] > 0.0);
}

// The vector (x, y) that column vx of row fy brings to fold number `level` (0 .. 2)
// through the wedges of the folds before it, by the operations of the four-lane
// form; m is raised to the largest magnitude met on the way.
void kaleidoscopeEntering(const KaleidoscopeRows &r, const int8_t *wedge, int level, double vx, double fy,
                          double &x, double &y, double &m)
{
    x = vx;
    y = fy;
    m = std::max({m, std::fabs(x), std::fabs(y), std::fabs(r.mx), std::fabs(r.my)});
    for (int l = 0; l < level; ++l) {
        const KaleidoscopeFold::Turn &t = r.fold.turn(wedge[l]);
        const double nx = x * t.c - y * t.ysn;
        const double ny = x * t.sn + y * t.yc;
        x = nx * r.k - r.mx;
        y = ny * r.k - r.my;
        m = std::max({m, std::fabs(nx), std::fabs(ny), std::fabs(x), std::fabs(y)});
    }
}

// Splits columns first .. last - 1 of row fy, whose folds before `level` keep the
// wedges in wedge[], into stretches by the wedge of each later fold, appended in
// column order. Over such columns the vector a fold meets is, in exact arithmetic
// with the same constants, an affine function of the column, and so are its sides:
// between the two end columns a side is within a few rounding errors of the line
// through its values at those ends. Where that line lies farther than tol from
// zero, the rounded side has its sign; the columns around a zero, and any where
// the line is not safely off zero at both ends of a stretch, go one by one.
void kaleidoscopeSplit(const KaleidoscopeRows &r, const double *vx, double fy, int first, int last, int level,
                       int8_t *wedge, std::vector<KaleidoscopeStretch> &out)
{
    auto append = [&out](int a, int b, const int8_t *w) {
        if (w[0] < 0 && !out.empty() && out.back().wedge[0] < 0 && out.back().last == a) {
            out.back().last = b;
            return;
        }
        KaleidoscopeStretch s;
        s.first = a;
        s.last = b;
        std::memcpy(s.wedge, w, sizeof s.wedge);
        out.push_back(s);
    };
    const int8_t general[3] = {-1, -1, -1};
    if (level == 3) {
        append(first, last, wedge);
        return;
    }
    double m = 0, xa, ya, xb, yb, sa[3], sb[3];
    kaleidoscopeEntering(r, wedge, level, vx[first], fy, xa, ya, m);
    kaleidoscopeEntering(r, wedge, level, vx[last - 1], fy, xb, yb, m);
    kaleidoscopeSides(r.fold, xa, ya, sa);
    kaleidoscopeSides(r.fold, xb, yb, sb);
    // The rounding of a side stays below some thousand units of the last place of
    // the largest magnitude met; tol allows a million.
    const double tol = 1e-9 * (1.0 + m);
    const int n = last - 1 - first;
    // The line of side j at column c.
    auto line = [&](int j, int c) { return n == 0 ? sa[j] : sa[j] + (sb[j] - sa[j]) * (double(c - first) / n); };
    // The columns lo[j] .. hi[j] where side j may be near zero (none if lo > hi).
    int lo[3], hi[3];
    for (int j = 0; j < 3; ++j) {
        const double d = sb[j] - sa[j];
        lo[j] = last;
        hi[j] = first - 1;
        if (n == 0 || d == 0.0) {
            if (std::fabs(sa[j]) <= tol) {
                lo[j] = first;
                hi[j] = last - 1;
            }
            continue;
        }
        double t0 = (-tol - sa[j]) / d, t1 = (tol - sa[j]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        if (!(t1 >= 0.0 && t0 <= 1.0))
            continue;
        lo[j] = first + int(std::floor(std::max(t0, 0.0) * n));
        hi[j] = first + int(std::ceil(std::min(t1, 1.0) * n));
    }
    // The near-zero ranges in column order, each followed by the stretch up to the next.
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return lo[a] < lo[b]; });
    int c = first;
    auto certain = [&](int a, int b) {
        if (a >= b)
            return;
        bool sure = true;
        double side[3];
        for (int j = 0; j < 3; ++j) {
            const double u = line(j, a), v = line(j, b - 1);
            sure = sure && std::fabs(u) > tol && std::fabs(v) > tol && (u > 0.0) == (v > 0.0);
            side[j] = u;
        }
        if (!sure) {
            append(a, b, general);
            return;
        }
        int8_t next[3] = {wedge[0], wedge[1], wedge[2]};
        next[level] = int8_t(kaleidoscopeWedge(side));
        kaleidoscopeSplit(r, vx, fy, a, b, level + 1, next, out);
    };
    for (int j : order) {
        if (lo[j] > hi[j] || hi[j] < c)
            continue;
        certain(c, lo[j]);
        append(std::max(c, lo[j]), hi[j] + 1, general);
        c = hi[j] + 1;
    }
    certain(c, last);
}

// The samples' positions (x + ox, y + oy) of a group of four columns, from where
// their folds left them.
LV_KERNEL_INLINE void kaleidoscopeStore(const KaleidoscopeRows &r, const KaleidoscopeV4d &x,
                                        const KaleidoscopeV4d &y, float *sx, float *sy)
{
    typedef float v4f __attribute__((vector_size(16)));
    const v4f fx = __builtin_convertvector(x + double(r.ox), v4f);
    const v4f fy = __builtin_convertvector(y + double(r.oy), v4f);
    std::memcpy(sx, &fx, sizeof fx);
    std::memcpy(sy, &fy, sizeof fy);
}

// The positions of columns whose wedges are told one by one, in runs of groups of
// four from column first to at least last (the columns past it are stored too).
LV_KERNEL_INLINE void kaleidoscopeGeneral(const KaleidoscopeRows &r, double fy, const double *vx, int first,
                                          int last, float *sx, float *sy)
{
    typedef KaleidoscopeV4d v4d;
    constexpr int G = kKaleidoscopeGroups;
    const double k = r.k;
    const double fyHalfCos = fy * r.fold.halfCosRho(), fySin = fy * r.fold.sinRho();
    for (int i = first; i < last; i += kKaleidoscopeRun) {
        v4d x[G], y4[G];
        for (int g = 0; g < G; ++g) {
            std::memcpy(&x[g], vx + i + 4 * g, sizeof x[g]);
            y4[g] = v4d{fy, fy, fy, fy};
            foldFour(r.fold, x[g], y4[g], x[g] * r.fold.cosRho() + fySin, fyHalfCos - x[g] * r.fold.halfSinRho());
        }
        for (int pass = 0; pass < 2; ++pass) {
            for (int g = 0; g < G; ++g) {
                x[g] = x[g] * k - r.mx;
                y4[g] = y4[g] * k - r.my;
                foldFour(r.fold, x[g], y4[g]);
            }
        }
        for (int g = 0; g < G; ++g)
            kaleidoscopeStore(r, x[g], y4[g], sx + (i - first) + 4 * g, sy + (i - first) + 4 * g);
    }
}

// The positions of columns first .. last - 1 whose folds keep the given wedges: the
// turns and mirrors of those wedges alone, the operations of the four-lane fold on
// the same values; stored in groups of four (the columns past last too).
LV_KERNEL_INLINE void kaleidoscopeFixed(const KaleidoscopeRows &r, double fy, const double *vx, const int8_t *wedge,
                                        int first, int last, float *sx, float *sy)
{
    typedef KaleidoscopeV4d v4d;
    const KaleidoscopeFold::Turn &t0 = r.fold.turn(wedge[0]);
    const KaleidoscopeFold::Turn &t1 = r.fold.turn(wedge[1]);
    const KaleidoscopeFold::Turn &t2 = r.fold.turn(wedge[2]);
    const double k = r.k, mx = r.mx, my = r.my;
    const double yTurned = fy * t0.ysn, yTurnedUp = fy * t0.yc;
    auto fold = [](const KaleidoscopeFold::Turn &t, const v4d &x, const v4d &y, v4d &nx, v4d &ny) {
        nx = x * t.c - y * t.ysn;
        ny = x * t.sn + y * t.yc;
    };
    // The next fold of a group of four: the positions zoomed about the centre, then turned.
    auto zoomAndFold = [&](const KaleidoscopeFold::Turn &t, v4d &n, v4d &m) {
        const v4d x = n * k - mx;
        const v4d y = m * k - my;
        fold(t, x, y, n, m);
    };
    for (int i = first; i < last; i += 8) {
        v4d xa, xb, na, nb, ma, mb;
        std::memcpy(&xa, vx + i, sizeof xa);
        std::memcpy(&xb, vx + i + 4, sizeof xb);
        na = xa * t0.c - yTurned;
        ma = xa * t0.sn + yTurnedUp;
        nb = xb * t0.c - yTurned;
        mb = xb * t0.sn + yTurnedUp;
        zoomAndFold(t1, na, ma);
        zoomAndFold(t1, nb, mb);
        zoomAndFold(t2, na, ma);
        zoomAndFold(t2, nb, mb);
        kaleidoscopeStore(r, na, ma, sx + (i - first), sy + (i - first));
        if (i + 4 < last)
            kaleidoscopeStore(r, nb, mb, sx + (i - first) + 4, sy + (i - first) + 4);
    }
}

// The row of a tile's sample positions, with room for kKaleidoscopeRun - 1 more.
constexpr int kKaleidoscopeStride = kKaleidoscopeSpan + kKaleidoscopeRun;

// The sample positions of rows y0 .. y1 - 1 in columns x0 .. x1 - 1 into rows of sx
// and sy kKaleidoscopeStride apart, row y from its stretches starting at s[y - y0],
// which is left at the first stretch reaching past x1.
LV_KERNEL_CLONES void kaleidoscopePositions(const KaleidoscopeRows &r, int y0, int y1, const double *vx,
                                            const KaleidoscopeStretch **s, int x0, int x1, float *sx, float *sy)
{
    for (int y = y0; y < y1; ++y) {
        const double fy = float(y - r.my);
        const KaleidoscopeStretch *&at = s[y - y0];
        float *rowX = sx + (y - y0) * kKaleidoscopeStride, *rowY = sy + (y - y0) * kKaleidoscopeStride;
        for (;;) {
            const int a = std::max(at->first, x0), b = std::min(at->last, x1);
            if (at->wedge[0] < 0)
                kaleidoscopeGeneral(r, fy, vx, a, b, rowX + (a - x0), rowY + (a - x0));
            else
                kaleidoscopeFixed(r, fy, vx, at->wedge, a, b, rowX + (a - x0), rowY + (a - x0));
            if (at->last > x1)
                break;
            const bool end = at->last == x1;
            ++at;
            if (end)
                break;
        }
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
// The samples at positions i .. i + 3: where all four positions have their 2 x 2
// neighbours inside the source, the integer bilinear samples come at once (the
// arithmetic of the portable sampler); other groups take them one by one.
LV_AVX2 inline void kaleidoscopeSamplesFour(const KaleidoscopeRows &r, const float *sx, const float *sy, int i,
                                            uint32_t *dst)
{
    const __m128 zero = _mm_setzero_ps(), scale = _mm_set1_ps(256.0f);
    // x < W - 1 and y < H - 1 (as floats) leave x0 + 1 and y0 + 1 in the source.
    const __m128 lastX = _mm_set1_ps(float(r.W - 1)), lastY = _mm_set1_ps(float(r.H - 1));
    const __m128 u = _mm_loadu_ps(sx + i), v = _mm_loadu_ps(sy + i);
    // Comparisons with a number that is not finite are false.
    const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmplt_ps(u, lastX)),
                                     _mm_and_ps(_mm_cmpge_ps(v, zero), _mm_cmplt_ps(v, lastY)));
    if (_mm_movemask_ps(inside) != 15) {
        kaleidoscopeSamples(r, sx, sy, i, i + 4, dst);
        return;
    }
    const __m128i x0 = _mm_cvttps_epi32(u), y0 = _mm_cvttps_epi32(v);
    const __m128i a = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(u, _mm_cvtepi32_ps(x0)), scale));
    const __m128i b = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(y0)), scale));
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(at), _mm_add_epi32(x0, _mm_mullo_epi32(y0, _mm_set1_epi32(r.W))));
    const uint32_t *p[4] = {r.src + at[0], r.src + at[1], r.src + at[2], r.src + at[3]};
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), KernelBilinear::samples4(p, r.W, a, b));
}

// Eight at a time where all eight lie inside: the positions' tests, fractions and
// offsets in one pass of eight lanes, the same operations lane by lane.
LV_AVX2 void kaleidoscopeSamplesAvx2(const KaleidoscopeRows &r, const float *sx, const float *sy, int n,
                                     uint32_t *dst)
{
    const __m256 zero = _mm256_setzero_ps(), scale = _mm256_set1_ps(256.0f);
    const __m256 lastX = _mm256_set1_ps(float(r.W - 1)), lastY = _mm256_set1_ps(float(r.H - 1));
    const __m256i width = _mm256_set1_epi32(r.W);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 u = _mm256_loadu_ps(sx + i), v = _mm256_loadu_ps(sy + i);
        const __m256 inside =
            _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(u, zero, _CMP_GE_OQ), _mm256_cmp_ps(u, lastX, _CMP_LT_OQ)),
                          _mm256_and_ps(_mm256_cmp_ps(v, zero, _CMP_GE_OQ), _mm256_cmp_ps(v, lastY, _CMP_LT_OQ)));
        if (_mm256_movemask_ps(inside) != 255) {
            kaleidoscopeSamplesFour(r, sx, sy, i, dst);
            kaleidoscopeSamplesFour(r, sx, sy, i + 4, dst);
            continue;
        }
        const __m256i x0 = _mm256_cvttps_epi32(u), y0 = _mm256_cvttps_epi32(v);
        const __m256i a = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(u, _mm256_cvtepi32_ps(x0)), scale));
        const __m256i b = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(v, _mm256_cvtepi32_ps(y0)), scale));
        alignas(32) int32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i *>(at), _mm256_add_epi32(x0, _mm256_mullo_epi32(y0, width)));
        const uint32_t *p[8] = {r.src + at[0], r.src + at[1], r.src + at[2], r.src + at[3],
                                r.src + at[4], r.src + at[5], r.src + at[6], r.src + at[7]};
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i),
                         KernelBilinear::samples4(p, r.W, _mm256_castsi256_si128(a), _mm256_castsi256_si128(b)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i + 4),
                         KernelBilinear::samples4(p + 4, r.W, _mm256_extracti128_si256(a, 1),
                                                  _mm256_extracti128_si256(b, 1)));
    }
    for (; i + 4 <= n; i += 4)
        kaleidoscopeSamplesFour(r, sx, sy, i, dst);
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
    // The columns' vectors x - mx as floats, with room for the groups past the last.
    std::vector<double> vx(size_t(W) + kKaleidoscopeRun, 0.0);
    for (int i = 0; i < W; ++i)
        vx[i] = double(float(i - r.mx));
    // Up to 2^23 the vectors are exact, one apart, and their folds affine in the
    // column over each stretch of wedges.
    const bool stretches = W < (1 << 23);
    std::vector<KaleidoscopeStretch> rowStretches;
    const KaleidoscopeStretch *at[kTileRows];
    size_t rowFirst[kTileRows];
    float sx[kTileRows * kKaleidoscopeStride], sy[kTileRows * kKaleidoscopeStride];
    // Blocks of tile rows as the threads come free: a thread the machine holds
    // back leaves its rows to the others.
    KernelBand::RowBlocks blocks(req, band, qMin(H, req->dstHeight), kTileRows, kTileRows, runner);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int y0 = top; y0 < bottom; y0 += kTileRows) {
            const int y1 = qMin(bottom, y0 + kTileRows);
            rowStretches.clear();
            for (int y = y0; y < y1; ++y) {
                rowFirst[y - y0] = rowStretches.size();
                int8_t wedge[3] = {-1, -1, -1};
                if (stretches)
                    kaleidoscopeSplit(r, vx.data(), float(y - r.my), 0, W, 0, wedge, rowStretches);
                else
                    rowStretches.push_back(KaleidoscopeStretch{0, W, {-1, -1, -1}});
            }
            for (int y = y0; y < y1; ++y)
                at[y - y0] = rowStretches.data() + rowFirst[y - y0];
            for (int x0 = 0; x0 < W; x0 += kTileColumns) {
                const int x1 = qMin(x0 + kTileColumns, W);
                kaleidoscopePositions(r, y0, y1, vx.data(), at, x0, x1, sx, sy);
                for (int y = y0; y < y1; ++y) {
                    const float *rowX = sx + (y - y0) * kKaleidoscopeStride;
                    const float *rowY = sy + (y - y0) * kKaleidoscopeStride;
                    uint32_t *dst = im.dstRow(y) + x0;
#if defined(__x86_64__)
                    if (avx2) {
                        kaleidoscopeSamplesAvx2(r, rowX, rowY, x1 - x0, dst);
                        continue;
                    }
#endif
                    kaleidoscopeSamples(r, rowX, rowY, 0, x1 - x0, dst);
                }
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
