#include "FilterTransformWarpEngine.h"

#include "CoParallel.h"
#include "ImageUtil.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define LV_WARP_AVX2 1
#endif

namespace FilterTransformWarpEngine {

namespace {

// count zeroed elements, or null when they cannot be had. The field and planes
// are hundreds of megabytes for a photo: they come as untouched zero pages, in huge
// pages where the system offers them, and the bands fault them in as they write.
template <typename T>
T *warpZeroed(qint64 count)
{
    return count > 0 ? static_cast<T *>(ImageUtil::newZeroedBuffer(size_t(count), sizeof(T))) : nullptr;
}

// The point at Bezier parameter t of a path made by updateWarpPath(path, points):
// one cubic from the origin; the origin for an empty path. Evaluated by
// de Casteljau's steps, as the painter path's own cubic does.
QPointF warpCurveAt(const QPainterPath &path, double t)
{
    if (path.elementCount() < 4)
        return QPointF();
    t = qBound(0.0, t, 1.0);
    const QPainterPath::Element p0 = path.elementAt(0), p1 = path.elementAt(1), p2 = path.elementAt(2),
                                p3 = path.elementAt(3);
    const double m = 1.0 - t;
    auto along = [m, t](double a, double b, double c, double d) {
        double ab = a * m + b * t;
        double bc = b * m + c * t;
        const double cd = c * m + d * t;
        ab = ab * m + bc * t;
        bc = bc * m + cd * t;
        return ab * m + bc * t;
    };
    return QPointF(along(p0.x, p1.x, p2.x, p3.x), along(p0.y, p1.y, p2.y, p3.y));
}

// Zeroes bytes bytes at data in contiguous shares over up to threads threads.
void warpClear(void *data, size_t bytes, int threads)
{
    constexpr size_t kShare = size_t(1) << 20;
    const int shares = int(std::min<size_t>((bytes + kShare - 1) / kShare, 1 << 30));
    auto *bytesAt = static_cast<unsigned char *>(data);
    CoParallel::inBands(shares, shares > 1 ? threads : 1, [bytesAt, bytes](int first, int end) {
        const size_t from = size_t(first) * kShare;
        const size_t to = std::min(bytes, size_t(end) * kShare);
        if (to > from)
            std::memset(bytesAt + from, 0, to - from);
    });
}

// Makes the zeroed buffer at data of bytes bytes writable from up to threads
// threads before work that reads each value before it writes it: the read of an
// untouched page would map the shared zero page, and the write after it copy the
// page and stop the other threads to drop the mapping. Large buffers have their
// pages faulted in as they are; smaller ones, which populate leaves alone, are
// zeroed once more.
void warpTouch(void *data, size_t bytes, int threads)
{
    if (bytes >= CoParallel::Prefault::kMinBytes)
        CoParallel::populate(data, bytes, threads);
    else
        warpClear(data, bytes, threads);
}

bool warpMoved(const QPointF &p)
{
    return std::abs(p.x()) > 1e-12 || std::abs(p.y()) > 1e-12;
}

// The sampling parameter of entry i of n: 0 on an axis of one entry.
double warpParameter(int i, int n)
{
    return n > 1 ? double(i) / double(n - 1) : 0.0;
}

typedef double v4d __attribute__((vector_size(32)));
typedef int64_t v4l __attribute__((vector_size(32)));
typedef float v4f __attribute__((vector_size(16)));
typedef uint8_t v4b __attribute__((vector_size(4)));

// One splat: the pixel's displaced position, the squared radius and the box of
// output pixels it may reach (cut to the output).
struct Splat
{
    double px = 0;
    double py = 0;
    double m = 0;
    int x0 = 0;
    int x1 = -1;
    int y0 = 0;
    int y1 = -1;
};

// What splats read and write, copied out of the engine for the hot loops.
struct SplatTarget
{
    const double *mapX = nullptr;
    const double *mapY = nullptr;
    int W = 0;
    int H = 0;
    double offsetX = 0;
    double offsetY = 0;
    float *red = nullptr;
    float *green = nullptr;
    float *blue = nullptr;
    float *alpha = nullptr;
    float *weight = nullptr;
    unsigned char *owners = nullptr;
    int outW = 0;
    int outH = 0;
    // The output row that the planes' first row holds.
    int top = 0;
};

// The box of a splat at (px, py) with the squared radius m whose neighbourhood
// spans minX..maxX and minY..maxY: from the truncated minimum to the maximum
// rounded up (truncated, plus one for a fraction), cut to the output. False when
// no output pixel lies within the radius (no neighbour, not a number anywhere, or
// wholly outside).
LV_KERNEL_INLINE bool splatBoxFrom(double px, double py, double m, double minX, double maxX, double minY,
                                   double maxY, int outW, int outH, Splat &s)
{
    if (!(m > 0) || !std::isfinite(m))
        return false;
    auto first = [](double v) { return v < 1.0 ? 0 : int(v); };
    auto last = [](double v, int size) {
        if (v >= size)
            return size - 1;
        const double t = std::trunc(v);
        return std::min(size - 1, int(t) + (v != t ? 1 : 0));
    };
    if (!(minX < outW) || !(maxX > -2.0) || !(minY < outH) || !(maxY > -2.0))
        return false;
    s.px = px;
    s.py = py;
    s.m = m;
    s.x0 = first(minX);
    s.x1 = last(maxX, outW);
    s.y0 = first(minY);
    s.y1 = last(maxY, outH);
    return s.x0 <= s.x1 && s.y0 <= s.y1;
}

// Calls f(dx, dy) for the eight neighbours of a grid point, row by row.
template <class F>
LV_KERNEL_INLINE void eachNeighbour(F &&f)
{
    f(-1, -1);
    f(0, -1);
    f(1, -1);
    f(-1, 0);
    f(1, 0);
    f(-1, 1);
    f(0, 1);
    f(1, 1);
}

// The splat box of grid point (col, row) from position(c, r, x, y), the displaced
// position of grid point (c, r) in the output: its radius reaches the farthest of
// the neighbours inside the grid.
template <typename Position>
LV_KERNEL_INLINE bool splatBox(const SplatTarget &t, int col, int row, const Position &position, Splat &s)
{
    double px = 0;
    double py = 0;
    position(col, row, px, py);
    double minX = px, maxX = px, minY = py, maxY = py;
    double m = 0;
    auto neighbour = [&](int dx, int dy) LV_KERNEL_LAMBDA {
        double qx = 0;
        double qy = 0;
        position(col + dx, row + dy, qx, qy);
        const double ddx = qx - px, ddy = qy - py;
        m = std::max(m, ddx * ddx + ddy * ddy);
        minX = std::min(minX, qx);
        maxX = std::max(maxX, qx);
        minY = std::min(minY, qy);
        maxY = std::max(maxY, qy);
    };
    // The neighbours inside the grid, row by row; all eight inside it spelt out.
    if (col > 0 && col < t.W - 1 && row > 0 && row < t.H - 1) {
        eachNeighbour(neighbour);
    } else {
        const int left = col > 0 ? -1 : 0, right = col < t.W - 1 ? 1 : 0;
        const int up = row > 0 ? -1 : 0, down = row < t.H - 1 ? 1 : 0;
        for (int dy = up; dy <= down; ++dy) {
            for (int dx = left; dx <= right; ++dx) {
                if (dx != 0 || dy != 0)
                    neighbour(dx, dy);
            }
        }
    }
    return splatBoxFrom(px, py, m, minX, maxX, minY, maxY, t.outW, t.outH, s);
}

// The splat box of grid point (col, row) read from the field.
LV_KERNEL_INLINE bool splatBoxAt(const SplatTarget &t, int col, int row, Splat &s)
{
    auto position = [&t](int c, int r, double &x, double &y) {
        const qint64 at = qint64(r) * t.W + c;
        x = c + t.mapX[at] + t.offsetX;
        y = r + t.mapY[at] + t.offsetY;
    };
    return splatBox(t, col, row, position, s);
}

// The boxes of the four interior grid points (col..col + 3, row) at once, from the
// displaced positions of rows row - 1, row and row + 1 (x and y of each, from
// column c0 on): the same sums, maxima and minima in the same order as splatBox's,
// so the same boxes.
LV_KERNEL_INLINE void splatBoxes4(const SplatTarget &t, const double *const xs[3], const double *const ys[3],
                                  int at, Splat s[4], bool ok[4])
{
    auto load = [](const double *p) {
        v4d v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const v4d px = load(xs[1] + at), py = load(ys[1] + at);
    v4d minX = px, maxX = px, minY = py, maxY = py;
    v4d m = {};
    auto neighbour = [&](int dx, int dy) LV_KERNEL_LAMBDA {
        const v4d qx = load(xs[1 + dy] + at + dx), qy = load(ys[1 + dy] + at + dx);
        const v4d ddx = qx - px, ddy = qy - py;
        const v4d d = ddx * ddx + ddy * ddy;
        m = m < d ? d : m;
        minX = qx < minX ? qx : minX;
        maxX = maxX < qx ? qx : maxX;
        minY = qy < minY ? qy : minY;
        maxY = maxY < qy ? qy : maxY;
    };
    eachNeighbour(neighbour);
    for (int k = 0; k < 4; ++k)
        ok[k] = splatBoxFrom(px[k], py[k], m[k], minX[k], maxX[k], minY[k], maxY[k], t.outW, t.outH, s[k]);
}

// Output pixel i reached with weight w by the channels c: replaced when another
// pass wrote it last, else added to (sums in double, stored as float).
LV_KERNEL_INLINE void splatPixel(const SplatTarget &t, qint64 i, double w, const double c[4], unsigned char owner)
{
    if (t.owners[i] != 0 && t.owners[i] != owner) {
        // A later pass replaces what an earlier one left here.
        t.red[i] = float(w * c[0]);
        t.green[i] = float(w * c[1]);
        t.blue[i] = float(w * c[2]);
        t.alpha[i] = float(w * c[3]);
        t.weight[i] = float(w);
    } else {
        t.red[i] = float(double(t.red[i]) + w * c[0]);
        t.green[i] = float(double(t.green[i]) + w * c[1]);
        t.blue[i] = float(double(t.blue[i]) + w * c[2]);
        t.alpha[i] = float(double(t.alpha[i]) + w * c[3]);
        t.weight[i] = float(double(t.weight[i]) + w);
    }
    t.owners[i] = owner;
}

// The pixels x..x1 of a box row one at a time: weight ((m - d²) / m)² where the
// squared distance d² to the centre (px, row at ry² away) is below m.
LV_KERNEL_INLINE void splatRowFrom(const SplatTarget &t, qint64 rowStart, int x, int x1, double px, double ry2,
                                   double m, const double c[4], unsigned char owner)
{
    for (; x <= x1; ++x) {
        const double rx = x - px;
        const double d2 = rx * rx + ry2;
        if (!(d2 < m))
            continue;
        double w = (m - d2) / m;
        w *= w;
        splatPixel(t, rowStart + x, w, c, owner);
    }
}

// Splats value into the box of s under the pass id owner: weight ((m - d²) / m)²
// at every output pixel at squared distance d² < m. Four pixels of a row at a
// time while the four lie in the row, each with the very operations the pixel on
// its own would take (a replaced sum starts from zero: 0 + w·c is w·c), so the
// planes come out as from one pixel at a time. A lane outside the box or the
// radius adds 0·c = +0 to its sum, which leaves every sum the planes can hold (a
// non-negative float) as it was; its pass id stays. The caller holds the rows.
LV_KERNEL_INLINE void splatInto(const SplatTarget &t, const Splat &s, quint32 value, unsigned char owner)
{
    const double c[4] = {double((value >> 16) & 255), double((value >> 8) & 255), double(value & 255),
                         double(value >> 24)};
    const int outW = t.outW;
    const double px = s.px;
    const double m = s.m;
    const double lastX = s.x1;
    const v4d lanes = {0, 1, 2, 3};
    const v4d zero = {};
    const v4l mine = {owner, owner, owner, owner};
    const v4l none = {};
    const uint32_t ownerBytes = uint32_t(owner) * 0x01010101u;
    for (int y = s.y0; y <= s.y1; ++y) {
        const double ry = y - s.py;
        const double ry2 = ry * ry;
        if (!(ry2 < m))
            continue;
        const qint64 rowStart = qint64(y - t.top) * outW;
        int x = s.x0;
        for (; x <= s.x1 && x + 3 < outW; x += 4) {
            const v4d xs = double(x) + lanes;
            const v4d rx = xs - px;
            const v4d d2 = rx * rx + ry2;
            const v4l in = (d2 < m) & (xs <= lastX);
            const v4b inBytes = __builtin_convertvector(in, v4b);
            uint32_t inMask;
            std::memcpy(&inMask, &inBytes, sizeof inMask);
            if (!inMask)
                continue;
            v4d w = (m - d2) / m;
            w = w * w;
            w = in ? w : zero;
            const qint64 i = rowStart + x;
            unsigned char *o = t.owners + i;
            uint32_t idWord;
            std::memcpy(&idWord, o, sizeof idWord);
            v4b idBytes;
            std::memcpy(&idBytes, &idWord, sizeof idBytes);
            const v4l ids = __builtin_convertvector(idBytes, v4l);
            // Lanes another pass wrote last start from zero.
            const v4l replaced = in & (ids != none) & (ids != mine);
            auto plane = [&](float *p, const v4d &add) LV_KERNEL_LAMBDA {
                v4f old;
                std::memcpy(&old, p + i, sizeof old);
                const v4d base = replaced ? zero : __builtin_convertvector(old, v4d);
                const v4f now = __builtin_convertvector(base + add, v4f);
                std::memcpy(p + i, &now, sizeof now);
            };
            plane(t.red, w * c[0]);
            plane(t.green, w * c[1]);
            plane(t.blue, w * c[2]);
            plane(t.alpha, w * c[3]);
            plane(t.weight, w);
            const uint32_t marked = (idWord & ~inMask) | (ownerBytes & inMask);
            std::memcpy(o, &marked, sizeof marked);
        }
        splatRowFrom(t, rowStart, x, s.x1, px, ry2, m, c, owner);
    }
}


#if LV_WARP_AVX2
// splatInto with AVX2: each lane takes the same steps in the same order (the
// distance, the weight's division and square, 0·c in lanes outside, the sums in
// double rounded to float), so the planes and pass ids come out bit for bit as
// splatInto leaves them. With fresh (rows that no other pass has reached, whose
// pass ids the caller sets from the weights afterwards) no lane starts from zero
// and the pass ids are left alone.
template <bool fresh>
__attribute__((target("avx2"), always_inline)) inline void splatIntoAvx2(const SplatTarget &t, const Splat &s,
                                                                          quint32 value, unsigned char owner)
{
    // The bytes of a pass-id word that lanes 0..3 of a movemask select.
    static constexpr uint32_t kLaneBytes[16] = {
        0x00000000u, 0x000000ffu, 0x0000ff00u, 0x0000ffffu, 0x00ff0000u, 0x00ff00ffu, 0x00ffff00u, 0x00ffffffu,
        0xff000000u, 0xff0000ffu, 0xff00ff00u, 0xff00ffffu, 0xffff0000u, 0xffff00ffu, 0xffffff00u, 0xffffffffu};
    const double c[4] = {double((value >> 16) & 255), double((value >> 8) & 255), double(value & 255),
                         double(value >> 24)};
    const __m256d cr = _mm256_set1_pd(c[0]);
    const __m256d cg = _mm256_set1_pd(c[1]);
    const __m256d cb = _mm256_set1_pd(c[2]);
    const __m256d ca = _mm256_set1_pd(c[3]);
    const int outW = t.outW;
    float *const red = t.red;
    float *const green = t.green;
    float *const blue = t.blue;
    float *const alpha = t.alpha;
    float *const weight = t.weight;
    unsigned char *const owners = t.owners;
    const double px = s.px;
    const double m = s.m;
    const int x0 = s.x0, x1 = s.x1;
    const __m256d pxv = _mm256_set1_pd(px);
    const __m256d mv = _mm256_set1_pd(m);
    const __m256d lastX = _mm256_set1_pd(double(x1));
    const __m256d lanes = _mm256_set_pd(3, 2, 1, 0);
    const __m256i mine = _mm256_set1_epi64x(owner);
    const __m256i none = _mm256_setzero_si256();
    const uint32_t ownerBytes = uint32_t(owner) * 0x01010101u;
    // Four pixels from index i on: rx2 their squared column distances, inBox those
    // within the box.
    auto four = [&](qint64 i, __m256d rx2, __m256d inBox, __m256d ry2v)
                    __attribute__((target("avx2"), always_inline)) {
        const __m256d d2 = _mm256_add_pd(rx2, ry2v);
        const __m256d in = _mm256_and_pd(_mm256_cmp_pd(d2, mv, _CMP_LT_OQ), inBox);
        const int bits = _mm256_movemask_pd(in);
        if (!bits)
            return;
        const __m256d q = _mm256_div_pd(_mm256_sub_pd(mv, d2), mv);
        const __m256d w = _mm256_and_pd(_mm256_mul_pd(q, q), in);
        if (fresh) {
            auto plane = [&](float *p, __m256d add) __attribute__((target("avx2"), always_inline)) {
                _mm_storeu_ps(p + i, _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(p + i)), add)));
            };
            plane(red, _mm256_mul_pd(w, cr));
            plane(green, _mm256_mul_pd(w, cg));
            plane(blue, _mm256_mul_pd(w, cb));
            plane(alpha, _mm256_mul_pd(w, ca));
            plane(weight, w);
            return;
        }
        uint32_t idWord;
        std::memcpy(&idWord, owners + i, sizeof idWord);
        const __m256i ids = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(int(idWord)));
        // Lanes another pass wrote last start from zero.
        const __m256i kept = _mm256_or_si256(_mm256_cmpeq_epi64(ids, none), _mm256_cmpeq_epi64(ids, mine));
        const __m256d replaced = _mm256_andnot_pd(_mm256_castsi256_pd(kept), in);
        auto plane = [&](float *p, __m256d add) __attribute__((target("avx2"), always_inline)) {
            const __m256d base = _mm256_andnot_pd(replaced, _mm256_cvtps_pd(_mm_loadu_ps(p + i)));
            _mm_storeu_ps(p + i, _mm256_cvtpd_ps(_mm256_add_pd(base, add)));
        };
        plane(red, _mm256_mul_pd(w, cr));
        plane(green, _mm256_mul_pd(w, cg));
        plane(blue, _mm256_mul_pd(w, cb));
        plane(alpha, _mm256_mul_pd(w, ca));
        plane(weight, w);
        const uint32_t marked = (idWord & ~kLaneBytes[bits]) | (ownerBytes & kLaneBytes[bits]);
        std::memcpy(owners + i, &marked, sizeof marked);
    };
    // The first four columns, the same in every row.
    const __m256d xs0 = _mm256_add_pd(_mm256_set1_pd(double(x0)), lanes);
    const __m256d rx0 = _mm256_sub_pd(xs0, pxv);
    const __m256d rx20 = _mm256_mul_pd(rx0, rx0);
    const __m256d inBox0 = _mm256_cmp_pd(xs0, lastX, _CMP_LE_OQ);
    // At most four columns, all in the output: one group a row (the common splat).
    const bool narrow = x1 - x0 < 4 && x0 + 3 < outW;
    qint64 rowStart = qint64(s.y0 - t.top) * outW;
    for (int y = s.y0; y <= s.y1; ++y, rowStart += outW) {
        const double ry = y - s.py;
        const double ry2 = ry * ry;
        if (!(ry2 < m))
            continue;
        const __m256d ry2v = _mm256_set1_pd(ry2);
        if (narrow) {
            four(rowStart + x0, rx20, inBox0, ry2v);
            continue;
        }
        int x = x0;
        if (x + 3 < outW) {
            four(rowStart + x, rx20, inBox0, ry2v);
            x += 4;
        }
        for (; x <= x1 && x + 3 < outW; x += 4) {
            const __m256d xs = _mm256_add_pd(_mm256_set1_pd(double(x)), lanes);
            const __m256d rx = _mm256_sub_pd(xs, pxv);
            four(rowStart + x, _mm256_mul_pd(rx, rx), _mm256_cmp_pd(xs, lastX, _CMP_LE_OQ), ry2v);
        }
        splatRowFrom(t, rowStart, x, x1, px, ry2, m, c, owner);
    }
}
#endif

#if LV_WARP_AVX2
// splatBoxes4 with AVX2: the same comparisons in the same order (a maximum keeps
// the earlier value unless the new one is greater, as std::max does), and
// splatBoxFrom's tests and roundings of all four lanes at once.
__attribute__((target("avx2"), always_inline)) inline void splatBoxes4Avx2(const SplatTarget &t,
                                                                            const double *const xs[3],
                                                                            const double *const ys[3], int at,
                                                                            Splat s[4], bool ok[4])
{
    const __m256d px = _mm256_loadu_pd(xs[1] + at);
    const __m256d py = _mm256_loadu_pd(ys[1] + at);
    __m256d minX = px, maxX = px, minY = py, maxY = py;
    __m256d m = _mm256_setzero_pd();
    auto neighbour = [&](int dx, int dy) __attribute__((target("avx2"), always_inline)) {
        const __m256d qx = _mm256_loadu_pd(xs[1 + dy] + at + dx);
        const __m256d qy = _mm256_loadu_pd(ys[1 + dy] + at + dx);
        const __m256d ddx = _mm256_sub_pd(qx, px);
        const __m256d ddy = _mm256_sub_pd(qy, py);
        const __m256d d = _mm256_add_pd(_mm256_mul_pd(ddx, ddx), _mm256_mul_pd(ddy, ddy));
        // max(a, b) gives b unless a > b: m < d ? d : m, also for a NaN d.
        m = _mm256_max_pd(d, m);
        minX = _mm256_min_pd(qx, minX);
        maxX = _mm256_max_pd(qx, maxX);
        minY = _mm256_min_pd(qy, minY);
        maxY = _mm256_max_pd(qy, maxY);
    };
    neighbour(-1, -1);
    neighbour(0, -1);
    neighbour(1, -1);
    neighbour(-1, 0);
    neighbour(1, 0);
    neighbour(-1, 1);
    neighbour(0, 1);
    neighbour(1, 1);
    const __m256d outW = _mm256_set1_pd(double(t.outW));
    const __m256d outH = _mm256_set1_pd(double(t.outH));
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d below = _mm256_set1_pd(-2.0);
    const __m256d zero = _mm256_setzero_pd();
    // A positive, finite radius and a box that reaches into the output.
    __m256d valid = _mm256_and_pd(_mm256_cmp_pd(m, zero, _CMP_GT_OQ),
                                  _mm256_cmp_pd(m, _mm256_set1_pd(std::numeric_limits<double>::max()), _CMP_LE_OQ));
    valid = _mm256_and_pd(valid, _mm256_and_pd(_mm256_cmp_pd(minX, outW, _CMP_LT_OQ),
                                               _mm256_cmp_pd(maxX, below, _CMP_GT_OQ)));
    valid = _mm256_and_pd(valid, _mm256_and_pd(_mm256_cmp_pd(minY, outH, _CMP_LT_OQ),
                                               _mm256_cmp_pd(maxY, below, _CMP_GT_OQ)));
    // From the truncated minimum (0 below 1) to the maximum rounded up, within the size.
    auto first = [&](__m256d v) __attribute__((target("avx2"), always_inline)) {
        return _mm256_blendv_pd(_mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), zero,
                                _mm256_cmp_pd(v, one, _CMP_LT_OQ));
    };
    auto last = [&](__m256d v, __m256d size) __attribute__((target("avx2"), always_inline)) {
        const __m256d whole = _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __m256d up = _mm256_add_pd(whole, _mm256_and_pd(_mm256_cmp_pd(v, whole, _CMP_NEQ_UQ), one));
        const __m256d top = _mm256_sub_pd(size, one);
        return _mm256_blendv_pd(_mm256_min_pd(up, top), top, _mm256_cmp_pd(v, size, _CMP_GE_OQ));
    };
    const __m256d x0 = first(minX), x1 = last(maxX, outW), y0 = first(minY), y1 = last(maxY, outH);
    valid = _mm256_and_pd(valid, _mm256_and_pd(_mm256_cmp_pd(x0, x1, _CMP_LE_OQ), _mm256_cmp_pd(y0, y1, _CMP_LE_OQ)));
    // Lanes that are not valid may hold anything; they are not read.
    alignas(32) double lanePx[4], lanePy[4], laneM[4];
    alignas(16) int32_t laneX0[4], laneX1[4], laneY0[4], laneY1[4];
    _mm256_store_pd(lanePx, px);
    _mm256_store_pd(lanePy, py);
    _mm256_store_pd(laneM, m);
    _mm_store_si128(reinterpret_cast<__m128i *>(laneX0), _mm256_cvttpd_epi32(x0));
    _mm_store_si128(reinterpret_cast<__m128i *>(laneX1), _mm256_cvttpd_epi32(x1));
    _mm_store_si128(reinterpret_cast<__m128i *>(laneY0), _mm256_cvttpd_epi32(y0));
    _mm_store_si128(reinterpret_cast<__m128i *>(laneY1), _mm256_cvttpd_epi32(y1));
    const int bits = _mm256_movemask_pd(valid);
    for (int k = 0; k < 4; ++k) {
        ok[k] = (bits >> k) & 1;
        s[k].px = lanePx[k];
        s[k].py = lanePy[k];
        s[k].m = laneM[k];
        s[k].x0 = laneX0[k];
        s[k].x1 = laneX1[k];
        s[k].y0 = laneY0[k];
        s[k].y1 = laneY1[k];
    }
}
#endif

// The one-column step of orderColumnRow for column x (rows at fx, fy and, one
// row on, at nx, ny): the mark and the stops; true while a scan of it runs.
LV_KERNEL_INLINE bool orderColumnStep(const double *fx, const double *fy, const double *nx, const double *ny, int x,
                                      double here, double next, int d, unsigned char *row, unsigned char &left,
                                      unsigned char &right)
{
    if (!left && !right)
        return false;
    if (row[x] != 0)
        row[x] = 2;
    const double X0 = x + fx[x], Y0 = here + fy[x], Xn = x + nx[x], Yn = next + ny[x];
    const bool far = std::abs(Xn - X0) > 0.25;
    if (left) {
        const double Ynl = next + ny[x - 1];
        if (d < 0 ? Yn >= Y0 || (Ynl >= Y0 && far) : Y0 >= Yn || (Y0 >= Ynl && far))
            left = 0;
    }
    if (right) {
        const double Ynr = next + ny[x + 1];
        if (d < 0 ? Yn >= Y0 || Ynr >= Y0 : Y0 >= Yn || (Y0 >= Ynr && far))
            right = 0;
    }
    return left || right;
}

// One row y of the column sweeps of the order map (d -1 upwards, 1 downwards) for
// the columns x0..x0 + n - 1: a column whose scan leftwards or rightwards still
// runs (left, right: 1 while it does) has its reached pixel in row marked 2, then
// its scans that stop at the row end. Four columns at a time where their
// neighbours all lie in the grid, with the comparisons of the one-column step, so
// the same marks and stops; true while a scan of the band runs.
LV_KERNEL_CLONES bool orderColumnRow(const double *planeX, const double *planeY, int W, int y, int d,
                                     unsigned char *row, int x0, int n, unsigned char *left, unsigned char *right)
{
    typedef double v4d __attribute__((vector_size(32)));
    typedef int64_t v4l __attribute__((vector_size(32)));
    const double *fx = planeX + qint64(y) * W;
    const double *fy = planeY + qint64(y) * W;
    const double *nx = planeX + qint64(y + d) * W;
    const double *ny = planeY + qint64(y + d) * W;
    const double here = y, next = y + d;
    // Vectors go by reference: the portable clone has no 256-bit registers to pass them in.
    auto load = [](v4d &q, const double *p) LV_KERNEL_LAMBDA { std::memcpy(&q, p, sizeof q); };
    const v4d lanes = {0, 1, 2, 3};
    // The byte of each lane of a comparison.
    auto bytes = [](const v4l &m) LV_KERNEL_LAMBDA {
        return uint32_t(m[0] & 1) | uint32_t(m[1] & 1) << 8 | uint32_t(m[2] & 1) << 16 | uint32_t(m[3] & 1) << 24;
    };
    uint32_t anyRunning = 0;
    int i = 0;
    // The first column whose left neighbour lies in the grid.
    const int firstVector = std::max(0, 1 - x0);
    for (; i < firstVector && i < n; ++i)
        anyRunning |= orderColumnStep(fx, fy, nx, ny, x0 + i, here, next, d, row, left[i], right[i]);
    for (; i + 4 <= n && x0 + i + 4 <= W - 1; i += 4) {
        uint32_t l, r, marks;
        std::memcpy(&l, left + i, 4);
        std::memcpy(&r, right + i, 4);
        if (!(l | r))
            continue;
        const int x = x0 + i;
        // Reached pixels (not 0) of the running columns become 2.
        std::memcpy(&marks, row + x, 4);
        const uint32_t nonzero = ((((marks & 0x7f7f7f7fu) + 0x7f7f7f7fu) | marks) & 0x80808080u) >> 7;
        const uint32_t mark = (nonzero & (l | r)) * 0xffu;
        marks = (marks & ~mark) | (0x02020202u & mark);
        std::memcpy(row + x, &marks, 4);
        v4d px, py, qx, qy, qyl, qyr;
        load(px, fx + x);
        load(py, fy + x);
        load(qx, nx + x);
        load(qy, ny + x);
        load(qyl, ny + x - 1);
        load(qyr, ny + x + 1);
        const v4d xs = double(x) + lanes;
        const v4d X0 = xs + px, Y0 = here + py, Xn = xs + qx, Yn = next + qy;
        const v4d Ynl = next + qyl, Ynr = next + qyr;
        const v4d apart = Xn - X0;
        const v4l far = (apart < 0 ? -apart : apart) > 0.25;
        v4l stopLeft, stopRight;
        if (d < 0) {
            stopLeft = (Yn >= Y0) | ((Ynl >= Y0) & far);
            stopRight = (Yn >= Y0) | (Ynr >= Y0);
        } else {
            stopLeft = (Y0 >= Yn) | ((Y0 >= Ynl) & far);
            stopRight = (Y0 >= Yn) | ((Y0 >= Ynr) & far);
        }
        l &= ~bytes(stopLeft);
        r &= ~bytes(stopRight);
        std::memcpy(left + i, &l, 4);
        std::memcpy(right + i, &r, 4);
        anyRunning |= l | r;
    }
    for (; i < n; ++i)
        anyRunning |= orderColumnStep(fx, fy, nx, ny, x0 + i, here, next, d, row, left[i], right[i]);
    return anyRunning != 0;
}

} // namespace

TransformWarp::TransformWarp()
    : gridSize(-1, -1)
    , outSize(-1, -1)
    , scale(1.0, 1.0)
{
}

TransformWarp::~TransformWarp()
{
    _releaseField();
    _releaseOut();
}

void TransformWarp::_releaseField()
{
    mIndexed = false;
    std::free(warpMap);
    warpMap = warpMapX = warpMapY = nullptr;
    std::free(outOrder);
    outOrder = nullptr;
    mFieldZero = false;
}

void TransformWarp::_releaseOut()
{
    std::free(outBuffer);
    std::free(outOwner);
    outBuffer = outRed = outGreen = outBlue = outAlpha = outWeight = nullptr;
    outOwner = nullptr;
    outSize = QSize(-1, -1);
}

void TransformWarp::setScale(double sx, double sy)
{
    scale = QPointF(sx, sy);
}

bool TransformWarp::setSize(const QSize &size, int threads)
{
    mIndexed = false;
    // Lists of another size would be read past their ends, and those of an earlier
    // warp would be added again.
    leftList.clear();
    topList.clear();
    rightList.clear();
    bottomList.clear();
    if (warpMap && size == gridSize) {
        const qint64 plane = qint64(size.width()) * size.height();
        warpClear(warpMap, size_t(2 * plane) * sizeof(double), threads);
        mFieldZero = true;
        return true;
    }
    _releaseField();
    _releaseOut();
    gridSize = QSize(-1, -1);
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    const qint64 plane = qint64(size.width()) * size.height();
    warpMap = warpZeroed<double>(2 * plane);
    if (!warpMap)
        return false;
    // "calc" reads every value before it writes it.
    warpTouch(warpMap, size_t(2 * plane) * sizeof(double), threads);
    warpMapX = warpMap;
    warpMapY = warpMap + plane;
    gridSize = size;
    mFieldZero = true;
    return true;
}

float *TransformWarp::makeOutBuffer(int outW, int outH, int threads)
{
    mIndexed = false;
    if (outBuffer && outSize == QSize(outW, outH)) {
        const qint64 plane = qint64(outW) * outH;
        warpClear(outBuffer, size_t(5 * plane) * sizeof(float), threads);
        warpClear(outOwner, size_t(plane), threads);
        return outBuffer;
    }
    _releaseOut();
    if (outW <= 0 || outH <= 0)
        return nullptr;
    const qint64 plane = qint64(outW) * outH;
    outBuffer = warpZeroed<float>(5 * plane);
    outOwner = warpZeroed<unsigned char>(plane);
    if (!outBuffer || !outOwner) {
        _releaseOut();
        return nullptr;
    }
    // Every splat reads the sums and pass ids it adds to.
    warpTouch(outBuffer, size_t(5 * plane) * sizeof(float), threads);
    warpTouch(outOwner, size_t(plane), threads);
    outRed = outBuffer;
    outGreen = outBuffer + plane;
    outBlue = outBuffer + 2 * plane;
    outAlpha = outBuffer + 3 * plane;
    outWeight = outBuffer + 4 * plane;
    outSize = QSize(outW, outH);
    return outBuffer;
}

void TransformWarp::setOutSize(int outW, int outH)
{
    mIndexed = false;
    if (outSize == QSize(outW, outH))
        return;
    _releaseOut();
    if (outW > 0 && outH > 0)
        outSize = QSize(outW, outH);
}

void TransformWarp::transformOutBufferClear(int w, int h)
{
    if (!outBuffer || w <= 0 || h <= 0)
        return;
    const qint64 count = std::min(5 * qint64(w) * h, 5 * qint64(outSize.width()) * outSize.height());
    std::memset(outBuffer, 0, size_t(count) * sizeof(float));
}

void TransformWarp::setEdge(const QPointF &topLeft, const QPointF &topRight, const QPointF &bottomRight,
                            const QPointF &bottomLeft)
{
    edge[0] = topLeft;
    edge[1] = topRight;
    edge[2] = bottomLeft;
    edge[3] = bottomRight;
}

void TransformWarp::setControlPoint(const QPointF *points)
{
    std::copy(points, points + 8, controlPoints);
}

void TransformWarp::setWarpList(const QVector<QPointF> &points, const QPointF &offset)
{
    warpList.resize(points.size());
    for (int i = 0; i < points.size(); ++i) {
        const QPointF p = points[i] + offset;
        warpList[i] = QPointF(p.x() * scale.x(), p.y() * scale.y());
    }
}

bool TransformWarp::leftRightChanged() const
{
    return std::any_of(edge, edge + 4, warpMoved) || std::any_of(controlPoints, controlPoints + 4, warpMoved);
}

bool TransformWarp::topBottomChanged() const
{
    return std::any_of(edge, edge + 4, warpMoved) || std::any_of(controlPoints + 4, controlPoints + 8, warpMoved);
}

QPointF TransformWarp::_e(int k) const
{
    return QPointF(edge[k].x() * scale.x(), edge[k].y() * scale.y());
}

QPointF TransformWarp::_k(int i) const
{
    return QPointF(controlPoints[i].x() * scale.x(), controlPoints[i].y() * scale.y());
}

void TransformWarp::updateWarpPath(QPainterPath &path, double *points)
{
    path.cubicTo(points[2] - points[0], points[3] - points[1], points[4] - points[0], points[5] - points[1],
                 points[6] - points[0], points[7] - points[1]);
}

void TransformWarp::updateWarpPath()
{
    const double W = gridSize.width();
    const double H = gridSize.height();
    auto curve = [this](QPainterPath &path, const QPointF &p0, const QPointF &p1, const QPointF &p2,
                        const QPointF &p3) {
        double points[8] = {p0.x(), p0.y(), p1.x(), p1.y(), p2.x(), p2.y(), p3.x(), p3.y()};
        path = QPainterPath();
        updateWarpPath(path, points);
    };
    // The control points rest at a third and two thirds of W and H, not of W - 1 and H - 1.
    curve(leftPath, QPointF(0, 0) + _e(0), QPointF(0, H / 3) + _k(0), QPointF(0, 2 * H / 3) + _k(1),
          QPointF(0, H - 1) + _e(2));
    curve(rightPath, QPointF(W - 1, 0) + _e(1), QPointF(W - 1, H / 3) + _k(2), QPointF(W - 1, 2 * H / 3) + _k(3),
          QPointF(W - 1, H - 1) + _e(3));
    curve(topPath, QPointF(0, 0) + _e(0), QPointF(W / 3, 0) + _k(4), QPointF(2 * W / 3, 0) + _k(5),
          QPointF(W - 1, 0) + _e(1));
    curve(bottomPath, QPointF(0, H - 1) + _e(2), QPointF(W / 3, H - 1) + _k(6), QPointF(2 * W / 3, H - 1) + _k(7),
          QPointF(W - 1, H - 1) + _e(3));
}

bool TransformWarp::makeWarpLeftRight()
{
    const int H = gridSize.height();
    if (!leftRightChanged() || H <= 0)
        return false;
    const QPointF e0 = _e(0), e1 = _e(1), e2 = _e(2), e3 = _e(3);
    leftList.assign(size_t(H), QPointF());
    rightList.assign(size_t(H), QPointF());
    // x: the edge's horizontal displacement at the row; y: how far the curve lies
    // below the straight line between the edge's ends.
    for (int i = 0; i < H; ++i) {
        const double t = warpParameter(i, H);
        const QPointF l = warpCurveAt(leftPath, t);
        leftList[size_t(i)] = QPointF(l.x() + e0.x(), (l.y() + e0.y()) - (e0.y() + t * (e2.y() + H - 1 - e0.y())));
        const QPointF r = warpCurveAt(rightPath, t);
        rightList[size_t(i)] = QPointF(r.x() + e1.x(), (r.y() + e1.y()) - (e1.y() + t * (e3.y() + H - 1 - e1.y())));
    }
    return true;
}

bool TransformWarp::makeWarpTopBottom()
{
    const int W = gridSize.width();
    if (!topBottomChanged() || W <= 0)
        return false;
    const QPointF e0 = _e(0), e1 = _e(1), e2 = _e(2), e3 = _e(3);
    topList.assign(size_t(W), QPointF());
    bottomList.assign(size_t(W), QPointF());
    for (int i = 0; i < W; ++i) {
        const double t = warpParameter(i, W);
        const QPointF tp = warpCurveAt(topPath, t);
        topList[size_t(i)] = QPointF((tp.x() + e0.x()) - (e0.x() + t * (e1.x() + W - 1 - e0.x())), tp.y() + e0.y());
        const QPointF b = warpCurveAt(bottomPath, t);
        bottomList[size_t(i)] = QPointF((b.x() + e2.x()) - (e2.x() + t * (e3.x() + W - 1 - e2.x())), b.y() + e2.y());
    }
    return true;
}

double *TransformWarp::transform()
{
    mIndexed = false;
    if (warpMap && !mFieldZero)
        std::memset(warpMap, 0, size_t(2 * qint64(gridSize.width()) * gridSize.height()) * sizeof(double));
    mFieldZero = false;
    updateWarpPath();
    makeWarpLeftRight();
    makeWarpTopBottom();
    return warpMap;
}

QPointF TransformWarp::getWarpPoint(const QPointF &p) const
{
    const double W = gridSize.width();
    const double H = gridSize.height();
    if (W <= 0 || H <= 0)
        return QPointF();
    const QPointF e0 = _e(0), e1 = _e(1), e2 = _e(2), e3 = _e(3);
    const double u = p.x() / W;
    const double v = p.y() / H;
    const QPointF L = warpCurveAt(leftPath, v), R = warpCurveAt(rightPath, v);
    const QPointF T = warpCurveAt(topPath, u), B = warpCurveAt(bottomPath, u);
    const double leftX = L.x() + e0.x();
    const double leftDY = (L.y() + e0.y()) - (e0.y() + v * (e2.y() + H - e0.y()));
    const double rightX = R.x() + e1.x();
    const double rightDY = (R.y() + e1.y()) - (e1.y() + v * (e3.y() + H - e1.y()));
    const double topDX = (T.x() + e0.x()) - (e0.x() + u * (W + e1.x() - e0.x()));
    const double topY = T.y() + e0.y();
    // The bottom edge's straight line spans W - 1, the others W or H.
    const double bottomDX = (B.x() + e2.x()) - (e2.x() + u * (W - 1 + e3.x() - e2.x()));
    const double bottomY = B.y() + e2.y();
    return QPointF((1 - u) * leftX + u * rightX + (1 - v) * topDX + v * bottomDX,
                   (1 - u) * leftDY + u * rightDY + (1 - v) * topY + v * bottomY);
}

void TransformWarp::makeWarpList(double *field, int w, int h)
{
    if (warpList.size() < 2 || h <= 0 || w <= 0 || !field)
        return;
    if (field == warpMap)
        mIndexed = false;
    const int pairs = warpList.size() / 2;
    // A pair's horizontal share depends on the column only and its vertical one on
    // the row only, so each is summed once per column or row.
    std::vector<double> columns(size_t(w), 0.0), rows(size_t(h), 0.0);
    for (int x = 0; x < w; ++x) {
        double sum = 0;
        for (int k = 0; k < pairs; ++k) {
            const QPointF P = warpList[2 * k], Q = warpList[2 * k + 1];
            const double weight = P.x() > x ? x / P.x() : 1 - (x - P.x()) / (w - P.x());
            sum += (Q.x() - P.x()) * weight;
        }
        columns[size_t(x)] = sum;
    }
    for (int y = 0; y < h; ++y) {
        double sum = 0;
        for (int k = 0; k < pairs; ++k) {
            const QPointF P = warpList[2 * k], Q = warpList[2 * k + 1];
            const double weight = P.y() > y ? y / P.y() : 1 - (y - P.y()) / (h - P.y());
            sum += (Q.y() - P.y()) * weight;
        }
        rows[size_t(y)] = sum;
    }
    const qint64 plane = qint64(w) * h;
    for (int y = 0; y < h; ++y) {
        double *fx = field + qint64(y) * w;
        double *fy = field + plane + qint64(y) * w;
        for (int x = 0; x < w; ++x) {
            fx[x] += columns[size_t(x)];
            fy[x] += rows[size_t(y)];
        }
    }
    if (field == warpMap)
        mFieldZero = false;
}

void TransformWarp::setMaxIndex(int value)
{
    maxIndex = value;
    indexCounter = 0;
}

unsigned char *TransformWarp::makeOutOrder(int threads)
{
    std::free(outOrder);
    const int W = gridSize.width();
    const int H = gridSize.height();
    // Cleared on the threads: a buffer of this size may come from the heap, whose
    // zeroing would be one thread's.
    outOrder = warpMap ? static_cast<unsigned char *>(ImageUtil::newBuffer(size_t(qint64(W) * H))) : nullptr;
    if (!outOrder)
        return nullptr;
    warpClear(outOrder, size_t(qint64(W) * H), threads);
    const double *planeX = warpMapX;
    const double *planeY = warpMapY;
    auto X = [planeX, W](int x, int y) { return x + planeX[qint64(y) * W + x]; };
    auto Y = [planeY, W](int x, int y) { return y + planeY[qint64(y) * W + x]; };
    unsigned char *map = outOrder;
    const int cx = W / 2;
    const int cy = H / 2;

    // Rows upwards and downwards from the centre row: each row scanned from the
    // centre column until its pixels stop running left to right. The pixel at
    // which a scan stops is marked. The rows swept upwards are upFirst..cy, those
    // swept downwards cy..downLast; each row's scans touch that row alone.
    int upFirst = cy + 1;
    if (H >= 2) {
        for (int y = cy; y >= 1 && !(Y(cx, y - 1) >= Y(cx, y)); --y)
            upFirst = y;
    }
    int downLast = cy - 1;
    if (cy < H - 1) {
        for (int y = cy; y <= H - 2 && !(Y(cx, y) >= Y(cx, y + 1)); ++y)
            downLast = y;
    }
    // d: -1 for the upward sweep (diagonal neighbours from the row above), 1 for
    // the downward one.
    auto scanRow = [&](int y, int d) {
        unsigned char *row = map + qint64(y) * W;
        for (int x = cx; x >= 1; --x) {
            row[x] = 1;
            if (X(x - 1, y) >= X(x, y) || (X(x - 1, y + d) >= X(x, y) && std::abs(Y(x - 1, y) - Y(x, y)) > 0.25))
                break;
        }
        for (int x = cx; x <= W - 2; ++x) {
            row[x] = 1;
            if (X(x, y) >= X(x + 1, y) || (X(x, y) >= X(x + 1, y + d) && std::abs(Y(x + 1, y) - Y(x, y)) > 0.25))
                break;
        }
    };
    const int rowsFirst = std::min(upFirst, cy);
    const int rowsLast = std::max(downLast, cy);
    CoParallel::inBands(rowsLast - rowsFirst + 1, threads, [&](int first, int end) {
        for (int y = rowsFirst + first; y < rowsFirst + end; ++y) {
            if (y >= upFirst && y <= cy)
                scanRow(y, -1);
            if (y >= cy && y <= downLast)
                scanRow(y, 1);
        }
    });

    // Columns leftwards (leftFirst..cx) and rightwards (cx..rightLast) from the
    // centre column: a pixel that a row scan reached becomes 2 while its column
    // keeps running top to bottom. The rightward sweep's stop test looks one row
    // below the centre row; on a grid without that row there is nothing to compare
    // with, and the sweep ends.
    int leftFirst = cx + 1;
    if (W >= 2) {
        for (int x = cx; x >= 1 && !(X(x - 1, cy) >= X(x, cy)); --x)
            leftFirst = x;
    }
    int rightLast = cx - 1;
    if (cx < W - 1) {
        for (int x = cx; x <= W - 2 && cy + 1 < H && !(X(x, cy) >= X(x + 1, cy + 1)); ++x)
            rightLast = x;
    }
    // A band of columns runs its scans row by row, each column as long as its own
    // scan has not stopped (orderColumnRow): the marks of every column are those
    // of its own scan from the centre row. The upward scan of the rightward sweep
    // has no 0.25 tolerance.
    const int columnsFirst = std::min(leftFirst, cx);
    const int columnsLast = std::max(rightLast, cx);
    CoParallel::inBands(columnsLast - columnsFirst + 1, threads, [&](int first, int end) {
        const int x0 = columnsFirst + first;
        const int n = end - first;
        std::vector<unsigned char> left(size_t(std::max(n, 0))), right(left.size());
        for (int d : {-1, 1}) {
            bool running = false;
            for (int i = 0; i < n; ++i) {
                const int x = x0 + i;
                left[size_t(i)] = x >= leftFirst && x <= cx;
                right[size_t(i)] = x >= cx && x <= rightLast;
                running = running || left[size_t(i)] || right[size_t(i)];
            }
            for (int y = cy; running && (d < 0 ? y >= 1 : y <= H - 2); y += d)
                running = orderColumnRow(planeX, planeY, W, y, d, map + qint64(y) * W, x0, n, left.data(),
                                         right.data());
        }
    });
    CoParallel::inBands(H, threads, [&](int first, int end) {
        unsigned char *p = map + qint64(first) * W;
        unsigned char *const stop = map + qint64(end) * W;
        for (; p < stop; ++p) {
            if (*p == 1)
                *p = 0;
        }
    });
    return outOrder;
}

namespace {

// The engine's own planes, as those of all the result's rows.
TransformWarp::RowPlanes enginePlanes(const TransformWarp &e)
{
    TransformWarp::RowPlanes planes;
    planes.red = e.outRed;
    planes.green = e.outGreen;
    planes.blue = e.outBlue;
    planes.alpha = e.outAlpha;
    planes.weight = e.outWeight;
    planes.owner = e.outOwner;
    planes.rows = e.outSize.height();
    return planes;
}

SplatTarget splatTarget(const TransformWarp &e, const TransformWarp::RowPlanes &planes)
{
    SplatTarget t;
    t.mapX = e.warpMapX;
    t.mapY = e.warpMapY;
    t.W = e.gridSize.width();
    t.H = e.gridSize.height();
    t.offsetX = e.offsetX;
    t.offsetY = e.offsetY;
    t.red = planes.red;
    t.green = planes.green;
    t.blue = planes.blue;
    t.alpha = planes.alpha;
    t.weight = planes.weight;
    t.owners = planes.owner;
    t.outW = e.outSize.width();
    t.outH = e.outSize.height();
    t.top = planes.firstRow;
    return t;
}

SplatTarget splatTarget(const TransformWarp &e)
{
    return splatTarget(e, enginePlanes(e));
}

// Whether grid point (col, row) can be splatted: planes, a field and the point on it.
bool splatReady(const TransformWarp &e, int col, int row)
{
    return e.outBuffer && e.warpMap && col >= 0 && row >= 0 && col < e.gridSize.width()
           && row < e.gridSize.height();
}

// splatRowWith's loop over the pixels first..last of row (already cut to the
// grid), each splat cut to the output rows of the call. Runs of the pixels to splat: a long run takes the displaced positions of
// its columns and their neighbours, in its row and the rows beside it, once from
// the field (the same sums as each splat's own) and finds the boxes of four
// interior pixels at once; a short one reads them where each splat needs them.
// The first index from..end - 1 whose order byte is wanted (is, true) or is not
// (is, false); end when there is none. Eight bytes at a time.
LV_KERNEL_INLINE int orderRunEdge(const unsigned char *order, int from, int end, unsigned char wanted, bool is)
{
    const uint64_t pattern = uint64_t(wanted) * 0x0101010101010101ull;
    constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
    int x = from;
    for (; x + 8 <= end; x += 8) {
        uint64_t word;
        std::memcpy(&word, order + x, sizeof word);
        const uint64_t differ = word ^ pattern;
        // The high bit of each byte that differs from wanted.
        const uint64_t nonzero = (((differ & kLow7) + kLow7) | differ) & ~kLow7;
        const uint64_t hits = is ? ~nonzero & ~kLow7 : nonzero;
        if (hits)
            return x + __builtin_ctzll(hits) / 8;
    }
    for (; x < end; ++x) {
        if ((order[x] == wanted) == is)
            return x;
    }
    return end;
}

// The output rows top..bottom that a call writes: each splat's box is cut to them.
struct OutputRows
{
    int top = 0;
    int bottom = -1;

    LV_KERNEL_INLINE bool cut(Splat &s) const
    {
        s.y0 = std::max(s.y0, top);
        s.y1 = std::min(s.y1, bottom);
        return s.y0 <= s.y1;
    }
};

// into(t, box, value, id) splats one box; into.boxes4 is splatBoxes4.
template <typename Into>
LV_KERNEL_INLINE void splatRowWith(const SplatTarget &t, const OutputRows &rows, std::vector<double> &cache,
                                   const quint32 *line, int row, int first, int last, const unsigned char *order,
                                   unsigned char wanted, unsigned char id, const Into &into)
{
    constexpr int kCachedRun = 8;
    constexpr int kPieceColumns = 256;
    const int W = t.W;
    const int H = t.H;
    const int r0 = std::max(row - 1, 0);
    const int r1 = std::min(row + 1, H - 1);
    const bool interiorRow = row > 0 && row < H - 1;
    int x = first;
    while (x <= last) {
        int end = last + 1;
        if (order) {
            x = orderRunEdge(order, x, last + 1, wanted, true);
            if (x > last)
                break;
            end = orderRunEdge(order, x + 1, last + 1, wanted, false);
        }
        Splat s;
        if (end - x < kCachedRun) {
            for (; x < end; ++x) {
                if (splatBoxAt(t, x, row, s) && rows.cut(s))
                    into(t, s, line[x], id);
            }
            continue;
        }
        // In pieces of kPieceColumns columns, so that the cache stays small.
        while (x < end) {
            const int pieceEnd = std::min(end, x + kPieceColumns);
            const int c0 = std::max(x - 1, 0);
            const int c1 = std::min(pieceEnd, W - 1);
            const int n = c1 - c0 + 1;
            cache.resize(size_t(2 * 3 * n));
            for (int r = r0; r <= r1; ++r) {
                double *cx = cache.data() + size_t(2 * (r - r0) * n);
                double *cy = cx + n;
                const double *fx = t.mapX + qint64(r) * W;
                const double *fy = t.mapY + qint64(r) * W;
                for (int c = c0; c <= c1; ++c) {
                    cx[c - c0] = c + fx[c] + t.offsetX;
                    cy[c - c0] = r + fy[c] + t.offsetY;
                }
            }
            auto position = [&cache, n, r0, c0](int c, int r, double &px, double &py) {
                const double *cx = cache.data() + size_t(2 * (r - r0) * n);
                px = cx[c - c0];
                py = cx[n + c - c0];
            };
            const double *xs[3] = {};
            const double *ys[3] = {};
            if (interiorRow) {
                for (int k = 0; k < 3; ++k) {
                    xs[k] = cache.data() + size_t(2 * k * n);
                    ys[k] = xs[k] + n;
                }
            }
            while (x < pieceEnd) {
                // Four pixels whose neighbours all lie in the grid and in the cache.
                if (interiorRow && x >= 1 && x + 4 <= c1) {
                    Splat four[4];
                    bool ok[4];
                    into.boxes4(t, xs, ys, x - c0, four, ok);
                    for (int k = 0; k < 4; ++k) {
                        if (ok[k] && rows.cut(four[k]))
                            into(t, four[k], line[x + k], id);
                    }
                    x += 4;
                    continue;
                }
                if (splatBox(t, x, row, position, s) && rows.cut(s))
                    into(t, s, line[x], id);
                ++x;
            }
        }
    }
}


struct PortableSplat
{
    LV_KERNEL_INLINE void operator()(const SplatTarget &t, const Splat &s, quint32 value, unsigned char id) const
    {
        splatInto(t, s, value, id);
    }
    LV_KERNEL_INLINE void boxes4(const SplatTarget &t, const double *const xs[3], const double *const ys[3], int at,
                                 Splat s[4], bool ok[4]) const
    {
        splatBoxes4(t, xs, ys, at, s, ok);
    }
};

LV_KERNEL_CLONES void splatRow(const SplatTarget &t, const OutputRows &rows, std::vector<double> &cache,
                               const quint32 *line, int row, int first, int last, const unsigned char *order,
                               unsigned char wanted, unsigned char id)
{
    splatRowWith(t, rows, cache, line, row, first, last, order, wanted, id, PortableSplat());
}

#if LV_WARP_AVX2
template <bool fresh>
struct Avx2Splat
{
    __attribute__((target("avx2"))) inline void operator()(const SplatTarget &t, const Splat &s, quint32 value,
                                                             unsigned char id) const
    {
        splatIntoAvx2<fresh>(t, s, value, id);
    }
    __attribute__((target("avx2"))) inline void boxes4(const SplatTarget &t, const double *const xs[3],
                                                         const double *const ys[3], int at, Splat s[4],
                                                         bool ok[4]) const
    {
        splatBoxes4Avx2(t, xs, ys, at, s, ok);
    }
};

template <bool fresh>
__attribute__((target("avx2"), flatten)) void splatRowAvx2(const SplatTarget &t, const OutputRows &rows,
                                                  std::vector<double> &cache, const quint32 *line, int row,
                                                  int first, int last, const unsigned char *order,
                                                  unsigned char wanted, unsigned char id)
{
    splatRowWith(t, rows, cache, line, row, first, last, order, wanted, id, Avx2Splat<fresh>());
}

#endif

} // namespace

void TransformWarp::drawWarp(const quint32 *pixels, int col, int row, int id)
{
    if (!pixels || !splatReady(*this, col, row))
        return;
    const SplatTarget t = splatTarget(*this);
    Splat s;
    if (splatBoxAt(t, col, row, s))
        splatInto(t, s, pixels[qint64(row) * t.W + col], static_cast<unsigned char>(id));
}

namespace {

// The least and greatest displaced row of the pieces of kIndexColumns columns of
// grid row r (each piece with the columns on either side of it, whose splat boxes
// reach into it), into low and high: the same sums as the splats' positions, not
// a number passed over; +inf and -inf for a piece without any.
LV_KERNEL_CLONES void warpRowReach(const double *fy, int W, int r, double offsetY, int pieceColumns, double *low,
                                   double *high)
{
    typedef double v4d __attribute__((vector_size(32)));
    const double top = r;
    const int pieces = (W + pieceColumns - 1) / pieceColumns;
    for (int p = 0; p < pieces; ++p) {
        const int c0 = std::max(p * pieceColumns - 1, 0);
        const int c1 = std::min((p + 1) * pieceColumns, W - 1);
        v4d lo = v4d{} + std::numeric_limits<double>::infinity();
        v4d hi = -lo;
        int c = c0;
        for (; c + 4 <= c1 + 1; c += 4) {
            v4d f;
            std::memcpy(&f, fy + c, sizeof f);
            const v4d y = (top + f) + offsetY;
            lo = y < lo ? y : lo;
            hi = y > hi ? y : hi;
        }
        double l = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
        double h = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
        for (; c <= c1; ++c) {
            const double y = (top + fy[c]) + offsetY;
            l = y < l ? y : l;
            h = y > h ? y : h;
        }
        low[p] = l;
        high[p] = h;
    }
}

} // namespace

namespace {

// The pass ids of rows that one pass has splatted into since they were cleared:
// id where a splat reached (every weight it adds is positive, and a float sum of
// them stays so), 0 elsewhere.
void markFreshRows(const SplatTarget &t, const OutputRows &rows, unsigned char id)
{
    const qint64 from = qint64(rows.top - t.top) * t.outW, to = qint64(rows.bottom + 1 - t.top) * t.outW;
    for (qint64 i = from; i < to; ++i)
        t.owners[i] = t.weight[i] > 0.0f ? id : 0;
}

} // namespace

bool TransformWarp::indexSplats(int threads)
{
    mIndexed = false;
    if (!warpMap || outSize.isEmpty())
        return false;
    const int W = gridSize.width(), H = gridSize.height(), outH = outSize.height();
    const int pieces = (W + kIndexColumns - 1) / kIndexColumns;
    const size_t cells = size_t(H) * size_t(pieces);
    try {
        mReachFirst.resize(cells);
        mReachLast.resize(cells);
        mRowFirst.resize(size_t(H));
        mRowLast.resize(size_t(H));
    } catch (const std::bad_alloc &) {
        return false;
    }
    const double oy = offsetY;
    const double *planeY = warpMapY;
    // Each piece's displaced rows, truncated at the least and rounded up at the
    // greatest within the output (splatBoxFrom's box): a splat of row r spans those
    // of its neighbours in rows r - 1 .. r + 1, which drawWarpRows takes together.
    CoParallel::inBands(H, threads, [&](int first, int end) {
        std::vector<double> low(static_cast<size_t>(pieces)), high(static_cast<size_t>(pieces));
        for (int r = first; r < end; ++r) {
            warpRowReach(planeY + qint64(r) * W, W, r, oy, kIndexColumns, low.data(), high.data());
            int rowFirst = outH, rowLast = -1;
            for (int p = 0; p < pieces; ++p) {
                const double l = low[size_t(p)], h = high[size_t(p)];
                const int a = !(l < outH) ? outH : l < 1.0 ? 0 : int(l);
                const int b = !(h > -2.0)   ? -1
                              : h >= outH ? outH - 1
                                          : std::min(outH - 1, int(std::trunc(h)) + (h != std::trunc(h) ? 1 : 0));
                mReachFirst[size_t(r) * pieces + p] = a;
                mReachLast[size_t(r) * pieces + p] = b;
                rowFirst = std::min(rowFirst, a);
                rowLast = std::max(rowLast, b);
            }
            mRowFirst[size_t(r)] = rowFirst;
            mRowLast[size_t(r)] = rowLast;
        }
    });
    mIndexOffsetY = offsetY;
    mIndexHeight = outH;
    mIndexed = true;
    return true;
}

namespace {

// drawWarpRows into the planes of t: with the splat index (the first and last
// output row on which the pixels of each piece of pieceColumns columns of a grid
// row, and the columns beside it, lie), the runs of pieces whose splats reach the
// rows; without, every grid row.
void drawRowsWith(const SplatTarget &t, const int *reachFirst, const int *reachLast, const int *rowFirst,
                  const int *rowLast, int pieceColumns, const quint32 *pixels, int firstRow, int endRow,
                  const TransformWarp::SplatPass &pass)
{
    const int W = t.W, H = t.H;
    const OutputRows rows{std::max(firstRow, 0), std::min(endRow, t.outH) - 1};
    int minX = 0, maxX = W - 1, minY = 0, maxY = H - 1;
    if (pass.order) {
        minX = std::max(pass.minX, 0);
        maxX = std::min(pass.maxX, W - 1);
        minY = std::max(pass.minY, 0);
        maxY = std::min(pass.maxY, H - 1);
    }
    if (!pixels || rows.top > rows.bottom || minX > maxX)
        return;
    const int pieces = (W + pieceColumns - 1) / pieceColumns;
    const unsigned char id = static_cast<unsigned char>(pass.id);
    auto splatRun = &splatRow;
#if LV_WARP_AVX2
    if (KernelShortcuts::avx2())
        splatRun = pass.fresh ? &splatRowAvx2<true> : &splatRowAvx2<false>;
#endif
    std::vector<double> cache;
    auto run = [&](int row, int first, int last) {
        splatRun(t, rows, cache, pixels + qint64(row) * W, row, first, last,
                 pass.order ? pass.order + qint64(row) * W : nullptr, pass.wanted, id);
    };
    for (int row = minY; row <= maxY; ++row) {
        if (!reachFirst) {
            run(row, minX, maxX);
            continue;
        }
        // The splats of the row reach the rows its neighbours' pixels and its own lie on.
        const int up = std::max(row - 1, 0), down = std::min(row + 1, H - 1);
        if (std::max({rowLast[up], rowLast[row], rowLast[down]}) < rows.top
            || std::min({rowFirst[up], rowFirst[row], rowFirst[down]}) > rows.bottom)
            continue;
        // The runs of pieces whose splats may reach the rows, each as one call.
        const int *first[3] = {reachFirst + size_t(up) * pieces, reachFirst + size_t(row) * pieces,
                               reachFirst + size_t(down) * pieces};
        const int *last[3] = {reachLast + size_t(up) * pieces, reachLast + size_t(row) * pieces,
                              reachLast + size_t(down) * pieces};
        int from = -1;
        for (int p = minX / pieceColumns; p <= maxX / pieceColumns; ++p) {
            const bool reaches = std::max({last[0][p], last[1][p], last[2][p]}) >= rows.top
                                 && std::min({first[0][p], first[1][p], first[2][p]}) <= rows.bottom;
            if (reaches && from < 0)
                from = std::max(p * pieceColumns, minX);
            else if (!reaches && from >= 0) {
                run(row, from, p * pieceColumns - 1);
                from = -1;
            }
        }
        if (from >= 0)
            run(row, from, maxX);
    }
    if (pass.fresh)
        markFreshRows(t, rows, id);
}

} // namespace

TransformWarp::Reach TransformWarp::_reach() const
{
    const size_t pieces = size_t((gridSize.width() + kIndexColumns - 1) / kIndexColumns);
    const size_t H = size_t(std::max(gridSize.height(), 0));
    Reach r;
    if (mIndexed && mIndexOffsetY == offsetY && mIndexHeight == outSize.height() && mReachFirst.size() == H * pieces
        && mRowFirst.size() == H)
        r = Reach{mReachFirst.data(), mReachLast.data(), mRowFirst.data(), mRowLast.data()};
    return r;
}

void TransformWarp::drawWarpRows(const quint32 *pixels, int firstRow, int endRow, const SplatPass &pass)
{
    if (!outBuffer || !warpMap)
        return;
    const Reach r = _reach();
    drawRowsWith(splatTarget(*this), r.first, r.last, r.rowFirst, r.rowLast, kIndexColumns, pixels, firstRow, endRow,
                 pass);
}

void TransformWarp::drawWarpRows(const quint32 *pixels, const RowPlanes &planes, const SplatPass &pass)
{
    if (!warpMap || outSize.isEmpty() || !planes.red || !planes.green || !planes.blue || !planes.alpha
        || !planes.weight || !planes.owner)
        return;
    const Reach r = _reach();
    drawRowsWith(splatTarget(*this, planes), r.first, r.last, r.rowFirst, r.rowLast, kIndexColumns, pixels,
                 planes.firstRow, planes.firstRow + planes.rows, pass);
}
} // namespace FilterTransformWarpEngine
