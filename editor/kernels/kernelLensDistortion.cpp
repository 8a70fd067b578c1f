#include "kernelLensDistortion.h"

#include "FilterKernelRegistry.h"
#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelSimd.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Lens distortion with an arctangent profile: a destination pixel at the relative
// radius rn (0 at the centre, 1 at the corners) samples the source at its offset
// from the centre times atan(f) / f, with f = rn·k for barrel (k < 0) and
// (1 - rn)·k / 2 + 1 for pincushion (k >= 0). "Distortion" moves all channels,
// "ColorAberration" only blue (red-cyan fringes) or green and blue (blue-yellow).

namespace {

inline double lensProfileScale(double f)
{
    return f == 0.0 ? 1.0 : std::atan(f) / f;
}

inline double lensProfile(double rn, double k, bool barrel)
{
    return lensProfileScale(barrel ? rn * k : (1.0 - rn) * k * 0.5 + 1.0);
}

typedef double LensV4d __attribute__((vector_size(32)));
typedef int64_t LensV4l __attribute__((vector_size(32)));
typedef float LensV4f __attribute__((vector_size(16)));

// The arguments f the series of lensNearAtan takes: within kNearAtanSpan of 1.
constexpr double kNearAtanSpan = 0.125;

// atan(f) for f within kNearAtanSpan of 1 as pi/4 + atan(u), u = (f - 1) / (f + 1)
// (|u| < 0.067), from the odd series of atan(u) up to u^15 (the rest is below
// 1e-19): within a few units of the last place of the library's atan, but not
// always the same number. placeLensRow takes the library's value wherever that
// could change a position.
LV_KERNEL_INLINE LensV4d lensNearAtan(LensV4d f)
{
    const LensV4d u = (f - 1.0) / (f + 1.0);
    const LensV4d u2 = u * u;
    LensV4d s = 1.0 / 13.0 - u2 * (1.0 / 15.0);
    s = 1.0 / 11.0 - u2 * s;
    s = 1.0 / 9.0 - u2 * s;
    s = 1.0 / 7.0 - u2 * s;
    s = 1.0 / 5.0 - u2 * s;
    s = 1.0 / 3.0 - u2 * s;
    return M_PI_4 + (u - u * u2 * s);
}

// The source position of the destination offset (dx, dy) in two steps: the
// profile's scale at its radius (false beyond the radius R), then the position at
// that scale (false outside the source).
struct LensMapping
{
    double cx = 0, cy = 0, R = 0, zoomX = 1, zoomY = 1, k = 0;
    bool barrel = false;
    int W = 0, H = 0;

    bool scale(double dx, double dy, double &a) const
    {
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r > R)
            return false;
        a = lensProfile(R > 0.0 ? r / R : 0.0, k, barrel);
        return true;
    }

    bool place(double dx, double dy, double a, float &sx, float &sy) const
    {
        const double x = cx + dx * a * zoomX;
        const double y = cy + dy * a * zoomY;
        // The zoom puts the corners on the source's corners up to rounding, which
        // must not push them out.
        constexpr double slack = 1e-9;
        if (!(x >= -slack && x <= W - 1 + slack && y >= -slack && y <= H - 1 + slack))
            return false;
        sx = float(qBound(0.0, x, double(W - 1)));
        sy = float(qBound(0.0, y, double(H - 1)));
        return true;
    }
};

// The channels a lens pass takes from the bicubic sample: all four (the whole
// image moves), blue alone (red-cyan fringes) or green and blue (blue-yellow).
enum class LensChannels { All, Blue, GreenBlue };

// One band's rows: the mapping, the source, and per-column scratch of a row and
// of its mirror about the centre (slots 0 and 1), whose columns have the same
// scales and the same sx.
struct LensRows
{
    LensMapping m;
    const uint32_t *src = nullptr;
    // Columns x and mirrorSum - x lie at the same distance from the centre.
    int mirrorSum = 0;
    std::vector<double> scale;
    std::vector<float> sx, sy[2];
    std::vector<uint8_t> within, mapped[2];
    // Whether scaleLensRow may take lensNearAtan (the fringes, whose arguments
    // all lie near 1), and whether it took it for some of the row's scales.
    bool nearAtan = false, approximate = false;

    void resize(int width)
    {
        scale.assign(size_t(width), 1.0);
        sx.assign(size_t(width), 0.0f);
        within.assign(size_t(width), 0);
        for (int slot = 0; slot < 2; ++slot) {
            sy[slot].assign(size_t(width), 0.0f);
            mapped[slot].assign(size_t(width), 0);
        }
    }
};

// The profile's scale and whether it is within the radius R for every column of
// row y. The profile depends on the column only through dx * dx: a column
// mirrored about the centre takes the scale of its twin (the same number: -dx
// squares as dx does). The same holds for rows: a row mirrored about the centre
// has the same scales. Where the four arguments of atan lie close to 1 it is
// lensNearAtan's (and approximate is set).
LV_KERNEL_INLINE void scaleLensRow(LensRows &r, int y)
{
    typedef LensV4d v4d;
    typedef LensV4l v4l;
    const LensMapping &m = r.m;
    const double dy = y - m.cy;
    // Columns from twinned on have their twin left of them.
    const int twinned = qMin(m.W, r.mirrorSum / 2 + 1);
    r.approximate = false;
    int x = 0;
    // Four at a time, each lane as LensMapping::scale computes it.
    for (; x + 4 <= twinned; x += 4) {
        const v4d dx = {double(x) - m.cx, double(x + 1) - m.cx, double(x + 2) - m.cx, double(x + 3) - m.cx};
        const v4d square = dx * dx + dy * dy;
        const v4d radius = {std::sqrt(square[0]), std::sqrt(square[1]), std::sqrt(square[2]), std::sqrt(square[3])};
        const v4l beyond = radius > m.R;
        const v4d zero = {};
        const v4d rn = m.R > 0.0 ? radius / m.R : zero;
        const v4d f = m.barrel ? rn * m.k : (1.0 - rn) * m.k * 0.5 + 1.0;
        const v4l near = (f >= 1.0 - kNearAtanSpan) & (f <= 1.0 + kNearAtanSpan);
        v4d turn;
        if (r.nearAtan && (near[0] & near[1] & near[2] & near[3])) {
            turn = lensNearAtan(f);
            r.approximate = true;
        } else {
            turn = v4d{std::atan(f[0]), std::atan(f[1]), std::atan(f[2]), std::atan(f[3])};
        }
        const v4d a = f == 0.0 ? zero + 1.0 : turn / f;
        std::memcpy(r.scale.data() + x, &a, sizeof a);
        for (int l = 0; l < 4; ++l)
            r.within[size_t(x + l)] = beyond[l] ? 0 : 1;
    }
    for (; x < twinned; ++x)
        r.within[size_t(x)] = m.scale(x - m.cx, dy, r.scale[size_t(x)]) ? 1 : 0;
    // Four twins at a time, reversed.
    for (; x + 4 <= m.W; x += 4) {
        const int twin = r.mirrorSum - x - 3;
        v4d a;
        std::memcpy(&a, r.scale.data() + twin, sizeof a);
        a = __builtin_shufflevector(a, a, 3, 2, 1, 0);
        std::memcpy(r.scale.data() + x, &a, sizeof a);
        uint32_t within;
        std::memcpy(&within, r.within.data() + twin, sizeof within);
        within = __builtin_bswap32(within);
        std::memcpy(r.within.data() + x, &within, sizeof within);
    }
    for (; x < m.W; ++x) {
        const int twin = r.mirrorSum - x;
        r.within[size_t(x)] = r.within[size_t(twin)];
        r.scale[size_t(x)] = r.scale[size_t(twin)];
    }
}

// The source position of every column of row y from the scales of scaleLensRow,
// four columns at a time, each lane as LensMapping::place computes it, into
// slot's sy and mapped (and sx, which does not depend on the row). Where a scale
// may be lensNearAtan's, a lane whose position a change of the scale in its last
// bits could move (its float, its clamp or whether it is inside) takes the
// library's scale instead, stored for the columns and the row's mirror after it.
LV_KERNEL_INLINE void placeLensRow(LensRows &r, int y, int slot)
{
    typedef LensV4d v4d;
    typedef LensV4l v4l;
    typedef LensV4f v4f;
    const LensMapping &m = r.m;
    const double dy = y - m.cy;
    int x = 0;
    constexpr double slack = 1e-9;
    const double lowX = -slack, highX = m.W - 1 + slack, lowY = -slack, highY = m.H - 1 + slack;
    const double lastX = double(m.W - 1), lastY = double(m.H - 1);
    const double errorX = 1e-12 * ((1.0 + m.zoomX) * m.W + 1.0), errorY = 1e-12 * ((1.0 + m.zoomY) * m.H + 1.0);
    for (; x + 4 <= m.W; x += 4) {
        v4d a;
        std::memcpy(&a, r.scale.data() + x, sizeof a);
        const v4d dx = {double(x) - m.cx, double(x + 1) - m.cx, double(x + 2) - m.cx, double(x + 3) - m.cx};
        const v4d px = m.cx + dx * a * m.zoomX;
        const v4d py = m.cy + dy * a * m.zoomY;
        const v4l inside = (px >= lowX) & (px <= highX) & (py >= lowY) & (py <= highY);
        // qBound(0, v, last): the lower of last and v, then the higher of 0 and that.
        const v4d zero = {};
        v4d cx = lastX < px ? zero + lastX : px;
        cx = zero < cx ? cx : zero;
        v4d cy = lastY < py ? zero + lastY : py;
        cy = zero < cy ? cy : zero;
        const v4f fx = __builtin_convertvector(cx, v4f);
        const v4f fy = __builtin_convertvector(cy, v4f);
        std::memcpy(r.sx.data() + x, &fx, sizeof fx);
        std::memcpy(r.sy[slot].data() + x, &fy, sizeof fy);
        // Column x + l's byte is 1 where it is within the radius and inside.
        uint32_t mapped;
        std::memcpy(&mapped, r.within.data() + x, sizeof mapped);
        mapped &= uint32_t(inside[0] & 1) | uint32_t(inside[1] & 1) << 8 | uint32_t(inside[2] & 1) << 16
                  | uint32_t(inside[3] & 1) << 24;
        std::memcpy(r.mapped[slot].data() + x, &mapped, sizeof mapped);
        if (!r.approximate)
            continue;
        // Bounds of the position by the library's scale, for positions inside
        // the source: the series is within 1e-15 of it relative to it, and the
        // offset times the zoom below (1 + zoom) times the source's size; 1e-12
        // leaves room for the roundings. Lanes whose bounds round to different
        // floats, or lie near the source's first or last column or row (where
        // the slack, the clamp and the inside test turn, and beyond which the
        // bound does not hold), take the library's scale; sx only for the first
        // slot, the same for the second.
        auto unsure = [&](v4d p, double e, double last) LV_KERNEL_LAMBDA {
            const v4d low = p - e, high = p + e;
            const v4l rounded = __builtin_convertvector(
                __builtin_convertvector(low, v4f) != __builtin_convertvector(high, v4f), v4l);
            return rounded | (low < 1e-8) | (high > last - 1e-8);
        };
        const v4l doubtful = (slot == 0 ? unsure(px, errorX, lastX) : v4l{}) | unsure(py, errorY, lastY);
        uint64_t words[4];
        std::memcpy(words, &doubtful, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) == 0)
            continue;
        for (int l = 0; l < 4; ++l) {
            const size_t c = size_t(x + l);
            if (!doubtful[l] || !r.within[c] || !m.scale(double(x + l) - m.cx, dy, r.scale[c]))
                continue;
            r.mapped[slot][c] = m.place(double(x + l) - m.cx, dy, r.scale[c], r.sx[c], r.sy[slot][c]) ? 1 : 0;
        }
    }
    for (; x < m.W; ++x) {
        r.mapped[slot][size_t(x)] =
            r.within[size_t(x)]
                    && m.place(x - m.cx, dy, r.scale[size_t(x)], r.sx[size_t(x)], r.sy[slot][size_t(x)])
                ? 1
                : 0;
    }
}

// The bicubic sampler's kernel on eight distances at once, in its own order: its
// branch for distances below 1 and the one from 1 to 2, each over 6, where at 1
// both are 0 and at 2 the second is.
LV_KERNEL_INLINE KernelSimd::v8f lensNearWeight(KernelSimd::v8f t)
{
    using namespace KernelSimd;
    const v8f a = (v8f)((v8i)t & 0x7fffffff);
    return (7.5f * a * a * a - 13.5f * a * a + 6.0f) / 6.0f;
}

LV_KERNEL_INLINE KernelSimd::v8f lensFarWeight(KernelSimd::v8f t)
{
    using namespace KernelSimd;
    const v8f a = (v8f)((v8i)t & 0x7fffffff);
    return (22.5f * a * a - 4.5f * a * a * a - 36.0f * a + 18.0f) / 6.0f;
}

// The four taps' weights of positions X whose floors are i0 (X >= 0): their
// distances from X lie in [1, 2], [0, 1], [0, 1] and [1, 2] (the rounded
// differences as well), so each takes one branch of the kernel.
LV_KERNEL_INLINE void lensTapWeights(KernelSimd::v8i i0, KernelSimd::v8f X, KernelSimd::v8f w[4])
{
    using namespace KernelSimd;
    w[0] = lensFarWeight(__builtin_convertvector(i0 - 1, v8f) - X);
    w[1] = lensNearWeight(__builtin_convertvector(i0, v8f) - X);
    w[2] = lensNearWeight(__builtin_convertvector(i0 + 1, v8f) - X);
    w[3] = lensFarWeight(__builtin_convertvector(i0 + 2, v8f) - X);
}

// The columns of eight positions sx: their windows' first columns plus one and
// the horizontal weights, the same for a row and its mirror.
struct LensColumns
{
    KernelSimd::v8i x0;
    KernelSimd::v8f wx[4];
};

LV_KERNEL_INLINE LensColumns lensColumnsOf(const float *sx)
{
    using namespace KernelSimd;
    LensColumns c;
    v8f X;
    std::memcpy(&X, sx, sizeof X);
    // Positions are at or above 0: truncation is the floor.
    c.x0 = __builtin_convertvector(X, v8i);
    lensTapWeights(c.x0, X, c.wx);
    return c;
}

// The bicubic samples (ImageMath::bicubicInterpolate, the same sums in the same
// order) of the eight positions (sx, sy) of the columns cols, whose 4 x 4 windows
// lie inside the source; each wanted channel c (0 blue .. 3 alpha) rounded into
// out[c].
template <LensChannels C>
LV_KERNEL_INLINE void lensBicubicEight(const uint32_t *src, int W, const LensColumns &cols, const float *sy,
                                       KernelSimd::v8i out[4])
{
    using namespace KernelSimd;
    constexpr int first = 0;
    constexpr int last = C == LensChannels::All ? 4 : C == LensChannels::GreenBlue ? 2 : 1;
    v8f Y;
    std::memcpy(&Y, sy, sizeof Y);
    const v8i x0 = cols.x0;
    const v8f *wx = cols.wx;
    const v8i y0 = __builtin_convertvector(Y, v8i);
    v8f wy[4];
    lensTapWeights(y0, Y, wy);
    v8f v[4] = {};
    // fetch(o): the eight pixels at offset o from each window's top left corner.
    auto accumulate = [&](auto fetch) LV_KERNEL_LAMBDA {
        for (int j = 0; j < 4; ++j) {
            v8f row[4] = {};
            const int64_t o = int64_t(W) * j;
            for (int i = 0; i < 4; ++i) {
                const v8u t = fetch(o + i);
                for (int c = first; c < last; ++c)
                    row[c] += wx[i] * __builtin_convertvector((v8i)((t >> (8 * c)) & 255u), v8f);
            }
            for (int c = first; c < last; ++c)
                v[c] += wy[j] * row[c];
        }
    };
    const uint32_t *q[8];
    for (int l = 0; l < 8; ++l)
        q[l] = src + (x0[l] - 1) + int64_t(W) * (y0[l] - 1);
    // Windows side by side on one row (a mapping close to the identity, as the
    // fringes' is): each tap of the eight is one run of eight pixels.
    const v8i along = {0, 1, 2, 3, 4, 5, 6, 7};
    const v8i step = x0 - x0[0];
    const v8i rise = y0 - y0[0];
    const bool oneRow = !anyLane(rise);
    // Windows whose first rows are lowRow or the one below it (down).
    const bool risesOne = !anyLane((rise < 0) | (rise > 1));
    const bool twoRows = risesOne || !anyLane((rise < -1) | (rise > 0));
    const int lowRow = risesOne ? y0[0] : y0[0] - 1;
    const v8i down = risesOne ? rise == 1 : rise == 0;
#if defined(__clang__)
    const bool columnsNear = !anyLane(step - along);
#else
    const bool columnsNear = x0[0] + 9 < W && !anyLane((step < 0) | (step > 7));
#endif
    if (oneRow && !anyLane(step - along)) {
        accumulate([&](int64_t o) LV_KERNEL_LAMBDA {
            v8u t;
            std::memcpy(&t, q[0] + o, sizeof t);
            return t;
        });
#if !defined(__clang__)
    } else if (oneRow && x0[0] + 9 < W && !anyLane((step < 0) | (step > 7))) {
        // Windows on one row within eight pixels of the first (a mapping that
        // shrinks or stretches a little): each tap picks its eight from one run,
        // which ends within the row.
        const v8u pick = (v8u)step;
        accumulate([&](int64_t o) LV_KERNEL_LAMBDA {
            v8u t;
            std::memcpy(&t, q[0] + o, sizeof t);
            return __builtin_shuffle(t, pick);
        });
#endif
    } else if (C != LensChannels::All && twoRows && columnsNear) {
        // The fringes' windows on two neighbouring rows (a group across the line
        // where the source row steps): each tap reads the run of both rows and
        // each window takes its own.
        const uint32_t *run = src + (x0[0] - 1) + int64_t(W) * (lowRow - 1);
        accumulate([&](int64_t o) LV_KERNEL_LAMBDA {
            v8u upper, lower;
            std::memcpy(&upper, run + o, sizeof upper);
            std::memcpy(&lower, run + o + W, sizeof lower);
#if !defined(__clang__)
            upper = __builtin_shuffle(upper, (v8u)step);
            lower = __builtin_shuffle(lower, (v8u)step);
#endif
            return (lower & (v8u)down) | (upper & ~(v8u)down);
        });
    } else {
        accumulate([&](int64_t o) LV_KERNEL_LAMBDA {
            const v8u t = {q[0][o], q[1][o], q[2][o], q[3][o], q[4][o], q[5][o], q[6][o], q[7][o]};
            return t;
        });
    }
    const v8f zero = {};
    const v8f full = zero + 255.0f;
    for (int c = first; c < last; ++c) {
        const v8f clamped = v[c] < zero ? zero : v[c] > full ? full : v[c];
        // Above zero: truncation is the floor.
        out[c] = __builtin_convertvector(clamped + 0.5f, v8i);
    }
}

// Whether the 4 x 4 windows of all eight positions lie inside the source (the
// sampler's inside case).
LV_KERNEL_INLINE bool lensWindowsInside(const float *sx, const float *sy, int W, int H)
{
    using namespace KernelSimd;
    v8f X, Y;
    std::memcpy(&X, sx, sizeof X);
    std::memcpy(&Y, sy, sizeof Y);
    const v8i x0 = __builtin_convertvector(X, v8i);
    const v8i y0 = __builtin_convertvector(Y, v8i);
    const v8i outside = (x0 < 1) | (x0 + 2 >= W) | (y0 < 1) | (y0 + 2 >= H);
    return !anyLane(outside);
}

// The pixel of column x as the per-pixel sampler gives it, or false where the
// column is not mapped.
template <LensChannels C>
LV_KERNEL_INLINE bool lensPixel(const LensRows &r, int slot, const uint32_t *srcRow, int x, uint32_t &out)
{
    if (!r.mapped[slot][size_t(x)])
        return false;
    const uint32_t s = ImageMath::bicubicInterpolate(r.src, r.m.W, r.m.H, r.sx[size_t(x)], r.sy[slot][size_t(x)],
                                                     ImageMath::OverflowNone, 0);
    if (C == LensChannels::All) {
        out = KernelBand::clampedPixel(s);
        return true;
    }
    const uint32_t p = srcRow[x];
    out = KernelBand::clampedArgb(KernelBand::alphaOf(p), KernelBand::redOf(p),
                                  C == LensChannels::GreenBlue ? KernelBand::greenOf(s) : KernelBand::greenOf(p),
                                  KernelBand::blueOf(s));
    return true;
}

// Row y into dst, and with twin >= 0 its mirror twin about the centre into
// twinDst: eight columns at a time where all eight are mapped with their windows
// inside the source, the others one by one. Unmapped columns are left as they
// are (all channels) or copied from the source (fringes).
template <LensChannels C>
LV_KERNEL_INLINE void lensRow(LensRows &r, int y, uint32_t *dst, int twin, uint32_t *twinDst)
{
    using namespace KernelSimd;
    const int W = r.m.W;
    const int slotCount = twin >= 0 ? 2 : 1;
    const uint32_t *srcRows[2] = {r.src + int64_t(W) * y, twin >= 0 ? r.src + int64_t(W) * twin : nullptr};
    uint32_t *dsts[2] = {dst, twinDst};
    scaleLensRow(r, y);
    placeLensRow(r, y, 0);
    if (twin >= 0)
        placeLensRow(r, twin, 1);
    // Whole runs of eight go to memory without being read into the cache first
    // (the result is far larger than the cache) where they start on a 32-byte
    // boundary, which the runs of row y do from its first columns on, taken one
    // by one; the band ends with a fence.
    const int lead = qMin(W, int((0u - unsigned(reinterpret_cast<uintptr_t>(dst))) % 32u / 4u));
    auto single = [&](int slot, int x) LV_KERNEL_LAMBDA {
        uint32_t p;
        if (lensPixel<C>(r, slot, srcRows[slot], x, p))
            dsts[slot][x] = p;
        else if (C != LensChannels::All)
            dsts[slot][x] = srcRows[slot][x];
    };
    int x = 0;
    for (; x < lead; ++x) {
        for (int slot = 0; slot < slotCount; ++slot)
            single(slot, x);
    }
    for (; x + 8 <= W; x += 8) {
        LensColumns cols;
        bool haveColumns = false;
        for (int slot = 0; slot < slotCount; ++slot) {
            if (C != LensChannels::All)
                __builtin_prefetch(srcRows[slot] + qMin(x + 64, W - 1));
            uint64_t mapped;
            std::memcpy(&mapped, r.mapped[slot].data() + x, sizeof mapped);
            if (mapped != 0x0101010101010101ULL
                || !lensWindowsInside(r.sx.data() + x, r.sy[slot].data() + x, W, r.m.H)) {
                for (int k = x; k < x + 8; ++k)
                    single(slot, k);
                continue;
            }
            if (!haveColumns) {
                cols = lensColumnsOf(r.sx.data() + x);
                haveColumns = true;
            }
            v8i s[4];
            lensBicubicEight<C>(r.src, W, cols, r.sy[slot].data() + x, s);
            v8u out;
            if (C == LensChannels::All) {
                out = packPremultiplied(s[3], s[2], s[1], s[0]);
            } else {
                v8u p;
                std::memcpy(&p, srcRows[slot] + x, sizeof p);
                const v8i a = (v8i)(p >> 24);
                const v8i red = (v8i)((p >> 16) & 255u);
                const v8i green = C == LensChannels::GreenBlue ? s[1] : (v8i)((p >> 8) & 255u);
                out = packPremultiplied(a, red, green, s[0]);
            }
            putEight(dsts[slot] + x, out, true);
        }
    }
    for (; x < W; ++x) {
        for (int slot = 0; slot < slotCount; ++slot)
            single(slot, x);
    }
}

LV_KERNEL_CLONES_WIDE void distortionRow(LensRows &r, int y, uint32_t *dst, int twin, uint32_t *twinDst)
{
    lensRow<LensChannels::All>(r, y, dst, twin, twinDst);
}

LV_KERNEL_CLONES_WIDE void aberrationRow(LensRows &r, int y, uint32_t *dst, int twin, uint32_t *twinDst,
                                         bool greenToo)
{
    if (greenToo)
        lensRow<LensChannels::GreenBlue>(r, y, dst, twin, twinDst);
    else
        lensRow<LensChannels::Blue>(r, y, dst, twin, twinDst);
}
// The rows of an image of height rows in the order the lens kernels take them:
// each row y with its mirror mirrorSum - y about the centre, where that exists,
// then the rows without one. Positions in this order are what the bands share out.
std::vector<int> lensRowOrder(int rows, int mirrorSum)
{
    std::vector<int> order;
    order.reserve(size_t(rows));
    for (int y = 0; y < rows; ++y) {
        const int twin = mirrorSum - y;
        if (y < twin && twin < rows) {
            order.push_back(y);
            order.push_back(twin);
        }
    }
    for (int y = 0; y < rows; ++y) {
        const int twin = mirrorSum - y;
        if (twin == y || twin < 0 || twin >= rows)
            order.push_back(y);
    }
    return order;
}

// The band's share of the rows through KernelBand::RowBlocks, in the order of
// lensRowOrder: a row and its mirror in the same block go together. row(y, twin)
// does row y, and its mirror twin too when twin >= 0.
template <typename Row>
void lensRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, int height,
              int mirrorSum, Row row)
{
    const std::vector<int> order = lensRowOrder(height, mirrorSum);
    KernelBand::RowBlocks blocks(req, band, height, 16, 4, runner);
    int top = 0, bottom = 0;
    while (blocks.next(top, bottom)) {
        for (int i = top; i < bottom; ++i) {
            const int y = order[size_t(i)];
            const bool paired = i + 1 < bottom && order[size_t(i + 1)] == mirrorSum - y && mirrorSum - y != y;
            row(y, paired ? order[size_t(++i)] : -1);
        }
    }
    _mm_sfence();
}

void kernelDistortion(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int amount = band.value(QStringLiteral("amount")).toInt();
    const bool crop = band.value(QStringLiteral("crop")).toBool();
    double multiply = band.value(QStringLiteral("multiply")).toDouble();
    if (multiply == 0.0)
        multiply = 1.0;
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    LensRows r;
    LensMapping &m = r.m;
    m.W = im.width;
    m.H = im.height;
    m.k = multiply * double(float(amount) / 100.0f) * 4.0;
    m.barrel = m.k < 0.0;
    distortionZoomFactors(m.W, m.H, m.zoomX, m.zoomY, crop, m.k);
    m.cx = m.W / 2.0;
    m.cy = m.H / 2.0;
    m.R = std::sqrt(m.cx * m.cx + m.cy * m.cy);
    r.src = im.src;
    r.mirrorSum = m.W;
    r.resize(m.W);
    lensRows(req, band, runner, m.H, m.H, [&](int y, int twin) {
        distortionRow(r, y, im.dstRow(y), twin, twin >= 0 ? im.dstRow(twin) : nullptr);
    });
}

void kernelColorAberration(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int redCyan = band.value(QStringLiteral("redcyan")).toInt();
    const int blueYellow = band.value(QStringLiteral("blueyellow")).toInt();
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im) || (redCyan == 0 && blueYellow == 0))
        return;
    // One fringe per request; red-cyan when both are asked.
    const bool greenToo = redCyan == 0;
    LensRows r;
    LensMapping &m = r.m;
    m.W = im.width;
    m.H = im.height;
    m.k = (redCyan != 0 ? redCyan : blueYellow) / 400.0;
    m.barrel = false;
    distortionZoomFactors(m.W, m.H, m.zoomX, m.zoomY, true, m.k < 0.0 ? m.k + 1.0 : m.k);
    const int cx = m.W / 2, cy = m.H / 2;
    m.cx = cx;
    m.cy = cy;
    m.R = std::sqrt(double(cx) * cx + double(cy) * cy);
    r.src = im.src;
    r.mirrorSum = 2 * cx;
    r.nearAtan = true;
    r.resize(m.W);
    lensRows(req, band, runner, m.H, 2 * cy,
             [&](int y, int twin) {
        aberrationRow(r, y, im.dstRow(y), twin, twin >= 0 ? im.dstRow(twin) : nullptr, greenToo);
    });
}

} // namespace

void distortionZoomFactors(int width, int height, double &zoomX, double &zoomY, bool crop, double k)
{
    const int e = width / 2, g = height / 2;
    const double l = std::sqrt(double(e) * e + double(g) * g);
    const bool barrel = k <= 0.0;
    if ((k < 0.0 && !crop) || (k > 0.0 && crop)) {
        const double a = lensProfile(l > 0.0 ? std::sqrt(double(e) * e + double(g) * g) / l : 0.0, k, barrel);
        zoomX = width / (width - 2.0 * (e - e * a));
        zoomY = height / (height - 2.0 * (g - g * a));
    } else {
        const double ax = lensProfile(l > 0.0 ? e / l : 0.0, k, barrel);
        const double ay = lensProfile(l > 0.0 ? g / l : 0.0, k, barrel);
        zoomX = width / (width - 2.0 * (e - e * ax - 1.0));
        zoomY = height / (height - 2.0 * (g - g * ay - 1.0));
    }
}

LV_FILTER_KERNEL("Distortion", kernelDistortion, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("amount"), 0, -100, 100)
        .addBool(QStringLiteral("crop"), false)
        .addReal(QStringLiteral("multiply"), 1.0, -10.0, 10.0));

LV_FILTER_KERNEL("ColorAberration", kernelColorAberration, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("redcyan"), 0, -100, 100)
        .addInt(QStringLiteral("blueyellow"), 0, -100, 100));
