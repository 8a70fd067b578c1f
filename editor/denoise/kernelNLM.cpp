#include "FilterDenoiseNLMEngine.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Pixelwise non-local means with patch-wise aggregation over three float planes.
// Each pixel's estimate of its whole patch is added into the planes "dst" and
// "buf_count", which the caller normalises once every band has run. A band owns
// its rows of those planes: it also takes the p source rows on each side whose
// patches reach into them (its neighbours take them too), gathers every estimate
// in private planes, and adds only its own rows into the shared ones. Each sum is
// then made in the order of one band, whatever the bands: the same at every
// thread count, and no band writes where another does.

namespace {

float *floatsOf(const QVariantMap &band, const char *key)
{
    return static_cast<float *>(band.value(QLatin1String(key)).value<void *>());
}

// What every pixel of a band reads and where it adds.
struct Band
{
    const float *P[3];
    const float *lut;
    int ch, W, H, p, R;
    float h2, bias;
    float *acc;     // ch planes of (2p + 1)^2
    float *priv;    // ch planes and the counts over rows top .. bottom - 1
    qint64 privPlane;
    int top;
    bool any = false;
};

// One pixel's estimate of its patch of radius r, added into the band's private
// sums: the border pixels, whose patch shrinks, and every pixel of the shapes the
// strips below do not take.
void nlmPixel(Band &b, int x, int y, int r)
{
    const int W = b.W, side = 2 * b.p + 1, ch = b.ch, p = b.p;
    const int i0 = qMax(x - b.R, r), i1 = qMin(x + b.R, W - 1 - r);
    const int j0 = qMax(y - b.R, r), j1 = qMin(y + b.R, b.H - 1 - r);
    FilterDenoiseNLMEngine::fpClear(b.acc, 0, side * side * ch);
    // The accumulator += w times the patch around (i, j).
    auto addPatch = [&](int i, int j, float w) {
        for (int c = 0; c < ch; ++c) {
            float *out = b.acc + c * side * side;
            for (int dy = -r; dy <= r; ++dy) {
                const float *q = b.P[c] + qint64(j + dy) * W + i;
                float *o = out + (p + dy) * side + p;
                for (int dx = -r; dx <= r; ++dx)
                    o[dx] += w * q[dx];
            }
        }
    };
    float maxW = 0, sumW = 0;
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            if (i == x && j == y)
                continue;
            float d = 0;
            float t = 0;
            for (int c = 0; c < ch; ++c) {
                for (int dy = -r; dy <= r; ++dy) {
                    const float *a = b.P[c] + qint64(y + dy) * W + x;
                    const float *q = b.P[c] + qint64(j + dy) * W + i;
                    for (int dx = -r; dx <= r; ++dx) {
                        const float e = a[dx] - q[dx];
                        d += e * e;
                    }
                }
                // The sum only grows: once out of the table it stays out.
                t = qMax(d - b.bias, 0.0f) / b.h2;
                if (!(t < 29.0f))
                    break;
            }
            if (!(t < 29.0f))
                continue;
            const double s = double(t) * 1000.0;
            const int k = int(s);
            const float w = float(b.lut[k] + (s - k) * (b.lut[k + 1] - b.lut[k]));
            maxW = qMax(maxW, w);
            sumW += w;
            addPatch(i, j, w);
        }
    }
    addPatch(x, y, maxW);
    sumW += maxW;
    if (!(sumW > 1e-8f))
        return;
    b.any = true;
    float *privCount = b.priv + b.privPlane * ch;
    for (int dy = -r; dy <= r; ++dy) {
        const qint64 row = qint64(y + dy - b.top) * W + x;
        for (int dx = -r; dx <= r; ++dx)
            privCount[row + dx] += 1;
        for (int c = 0; c < ch; ++c) {
            const float *o = b.acc + c * side * side + (p + dy) * side + p;
            float *out = b.priv + c * b.privPlane + row;
            for (int dx = -r; dx <= r; ++dx)
                out[dx] += o[dx] / sumW;
        }
    }
}

// ---------------------------------------------------------------------------
// Interior pixels (whose whole patch of radius p lies inside the image) in
// strips of up to kNlmStrip pixels of a row, window position by window position,
// eight pixels at a time.
//
// For one position (offset di, j - y) the distance of every pixel's patch is a
// box sum over the position's squared differences: their column sums are taken
// once for the strip and each pixel adds the 2p + 1 of its patch. The weights of
// all positions are kept for the strip; once every pixel knows its weight sum,
// its estimate of pixel (x + dx, y + dy), the weighted mean of the patch values
// at (x + di + dx, j + dy), is added position by position: the strip's pixels
// whose patches cover column u at a position all read the same value there, so
// u takes that value times the sum of their normalised weights. That is
// (2p + 1) · ch multiply-adds per position and column instead of (2p + 1)² · ch
// per position and pixel. The sums are those nlmPixel forms, in another order.

constexpr int kNlmStrip = 128;
// Patch radius of the largest strip shape, and the padding of the strip rows.
constexpr int kNlmMaxP = 5;
constexpr int kNlmPad = 2 * kNlmMaxP;

using KernelSimd::v8f;
typedef double v4d __attribute__((vector_size(32)));
typedef float v4f __attribute__((vector_size(16)));
typedef int32_t v4i __attribute__((vector_size(16)));

// f(V{}, i) for i = begin .. end - 1, eight at a time (V = v8f) and then one by
// one (V = float).
template <typename F>
LV_KERNEL_INLINE void eachNlm(int begin, int end, F f)
{
    int i = begin;
    for (; i + 8 <= end; i += 8)
        f(v8f{}, i);
    for (; i < end; ++i)
        f(0.0f, i);
}

// Table entries at four indices, one load each.
struct GatherEach
{
    LV_KERNEL_INLINE v4f operator()(const float *table, v4i k) const
    {
        return v4f{table[k[0]], table[k[1]], table[k[2]], table[k[3]]};
    }
};

#if defined(__x86_64__)
struct GatherAvx2
{
    __attribute__((target("avx2"))) v4f operator()(const float *table, v4i k) const
    {
        return (v4f)_mm_i32gather_ps(table, (__m128i)k, 4);
    }
};
#endif

// The table weight of one distance measure t (0 when t is 29 or more, or NaN).
template <typename Gather>
LV_KERNEL_INLINE float weightOf(float t, const float *lut, Gather)
{
    if (!(t < 29.0f))
        return 0;
    const double s = double(t) * 1000.0;
    const int k = int(s);
    return float(lut[k] + (s - k) * (lut[k + 1] - lut[k]));
}

// The same for eight measures; the four-lane halves are interpolated in double
// precision as above.
template <typename Gather>
LV_KERNEL_INLINE v8f weightOf(v8f t, const float *lut, Gather gather)
{
    const v8f zero = {};
    const auto inTable = t < zero + 29.0f;
    const v8f tt = inTable ? t : zero;
    v4f halves[2];
    std::memcpy(halves, &tt, sizeof halves);
    for (v4f &h : halves) {
        const v4d s = __builtin_convertvector(h, v4d) * 1000.0;
        const v4i k = __builtin_convertvector(s, v4i);
        const v4f lo = gather(lut, k), hi = gather(lut + 1, k);
        const v4d w = __builtin_convertvector(lo, v4d) + (s - __builtin_convertvector(k, v4d)) * __builtin_convertvector(hi - lo, v4d);
        h = __builtin_convertvector(w, v4f);
    }
    v8f w;
    std::memcpy(&w, halves, sizeof w);
    return inTable ? w : zero;
}

// The scratch of one band's strips.
struct NlmStripScratch
{
    std::vector<float> weights; // per position kNlmStrip weights
    std::vector<float> colSum;  // squared differences summed down a patch column
    std::vector<float> norm;    // normalised weights, kNlmPad zeros either side
    std::vector<float> cover;   // their sums over the patches covering a column, per position
    std::vector<float> out;     // ch x (2p + 1) rows of the strip's estimates
    std::vector<int> posJ, posDi; // the positions of the strip's row, the pixel's own last
    float sumW[kNlmStrip], maxW[kNlmStrip], inv[kNlmStrip];

    static constexpr int kCoverRow = kNlmStrip + 2 * kNlmPad;

    explicit NlmStripScratch(int R)
        : weights(size_t(2 * R + 1) * size_t(2 * R + 1) * kNlmStrip),
          colSum(kNlmStrip + 2 * kNlmPad),
          norm(kNlmStrip + 2 * kNlmPad, 0.0f),
          cover(size_t(2 * R + 1) * size_t(2 * R + 1) * kCoverRow),
          out(size_t(3) * (2 * kNlmMaxP + 1) * (kNlmStrip + 2 * kNlmPad)),
          posJ(size_t(2 * R + 1) * size_t(2 * R + 1)),
          posDi(size_t(2 * R + 1) * size_t(2 * R + 1))
    {
    }
};

template <int kP, int kCh, typename Gather>
LV_KERNEL_INLINE void nlmStripOf(Band &b, NlmStripScratch &s, int y, int xs, int xe, Gather gather)
{
    constexpr int side = 2 * kP + 1;
    const int W = b.W, R = b.R, n = xe - xs;
    const qint64 Wq = W;
    std::memset(s.sumW, 0, sizeof s.sumW);
    std::memset(s.maxW, 0, sizeof s.maxW);
    const int j0 = qMax(y - R, kP), j1 = qMin(y + R, b.H - 1 - kP);

    // Pass 1: every position's weights, their sums and maxima.
    float *wrow = s.weights.data();
    for (int j = j0; j <= j1; ++j) {
        for (int di = -R; di <= R; ++di) {
            if (j == y && di == 0)
                continue;
            // The pixels whose window holds the column x + di.
            const int a0 = qMax(xs, kP - di), a1 = qMin(xe, W - kP - di);
            std::memset(wrow, 0, sizeof(float) * size_t(n));
            if (a0 < a1) {
                float *col = s.colSum.data() - (a0 - kP);
                eachNlm(a0 - kP, a1 + kP, [&](auto v, int u) {
                    using V = decltype(v);
                    V sum = {};
                    for (int c = 0; c < kCh; ++c) {
                        for (int dy = -kP; dy <= kP; ++dy) {
                            const V e = KernelSimd::loadAs<V>(b.P[c] + (y + dy) * Wq + u)
                                        - KernelSimd::loadAs<V>(b.P[c] + (j + dy) * Wq + u + di);
                            sum += e * e;
                        }
                    }
                    KernelSimd::storeAs(col + u, sum);
                });
                eachNlm(a0, a1, [&](auto v, int x) {
                    using V = decltype(v);
                    V d = {};
                    for (int dx = -kP; dx <= kP; ++dx)
                        d += KernelSimd::loadAs<V>(col + x + dx);
                    V t = d - b.bias;
                    t = t < V{} ? V{} : t;
                    const V w = weightOf(t / b.h2, b.lut, gather);
                    const int i = x - xs;
                    KernelSimd::storeAs(wrow + i, w);
                    const V m = KernelSimd::loadAs<V>(s.maxW + i);
                    KernelSimd::storeAs(s.maxW + i, m < w ? w : m);
                    KernelSimd::storeAs(s.sumW + i, KernelSimd::loadAs<V>(s.sumW + i) + w);
                });
            }
            wrow += kNlmStrip;
        }
    }

    // Each pixel's own patch weighs its largest weight; a pixel whose weights
    // sum to nothing gives no estimate.
    eachNlm(0, n, [&](auto v, int i) {
        using V = decltype(v);
        const V sw = KernelSimd::loadAs<V>(s.sumW + i) + KernelSimd::loadAs<V>(s.maxW + i);
        const V one = V{} + 1.0f;
        KernelSimd::storeAs(s.inv + i, sw > V{} + 1e-8f ? one / sw : V{});
    });

    // Pass 2: the estimates into the strip's rows. First each position's sums of
    // the normalised weights of the patches covering each column; then each
    // column's estimates, the positions' values times those sums added in the
    // order of the positions.
    const int ox = xs - kP;                           // column of out[0]
    const int rowLen = n + 2 * kP;
    float *out = s.out.data();
    std::fill(s.norm.begin(), s.norm.end(), 0.0f);
    float *norm = s.norm.data() + kNlmPad - xs;       // norm[x], zero outside xs .. xe - 1
    int count = 0;
    // A position clipped by the image's left or right edge covers only part of
    // the strip's columns, and the values beside that part lie outside the image:
    // such strips add position by position over each position's own columns.
    bool clipped = false;
    auto coverOf = [&](const float *weights, int j, int di) LV_KERNEL_LAMBDA {
        const int a0 = qMax(xs, kP - di), a1 = qMin(xe, W - kP - di);
        if (a0 >= a1)
            return;
        eachNlm(xs, xe, [&](auto v, int x) LV_KERNEL_LAMBDA {
            using V = decltype(v);
            KernelSimd::storeAs(norm + x, KernelSimd::loadAs<V>(weights + (x - xs)) * KernelSimd::loadAs<V>(s.inv + (x - xs)));
        });
        // Columns a0 - p .. a1 + p - 1 are the ones these patches cover, all inside
        // the image at this position; the others hold 0.
        float *cover = s.cover.data() + size_t(count) * NlmStripScratch::kCoverRow - ox;
        std::memset(cover + ox, 0, sizeof(float) * size_t(rowLen));
        eachNlm(a0 - kP, a1 + kP, [&](auto v, int u) LV_KERNEL_LAMBDA {
            using V = decltype(v);
            V k = {};
            for (int dx = -kP; dx <= kP; ++dx)
                k += KernelSimd::loadAs<V>(norm + u - dx);
            KernelSimd::storeAs(cover + u, k);
        });
        s.posJ[size_t(count)] = j;
        s.posDi[size_t(count)] = di;
        clipped = clipped || a0 != xs || a1 != xe;
        ++count;
    };
    wrow = s.weights.data();
    for (int j = j0; j <= j1; ++j) {
        for (int di = -R; di <= R; ++di) {
            if (j == y && di == 0)
                continue;
            coverOf(wrow, j, di);
            wrow += kNlmStrip;
        }
    }
    coverOf(s.maxW, y, 0);
    const int *posJ = s.posJ.data(), *posDi = s.posDi.data();
    if (!clipped) {
        eachNlm(0, rowLen, [&](auto v, int u) LV_KERNEL_LAMBDA {
            using V = decltype(v);
            V acc[kCh * side] = {};
            const float *cover = s.cover.data() + u;
            for (int i = 0; i < count; ++i) {
                const V k = KernelSimd::loadAs<V>(cover + size_t(i) * NlmStripScratch::kCoverRow);
                const auto live = k != V{};
                const qint64 at = ox + u + posDi[i];
                for (int c = 0; c < kCh; ++c) {
                    for (int dy = -kP; dy <= kP; ++dy) {
                        // A column no pixel weighs adds nothing (not even 0 times
                        // a value that is not finite).
                        V &sum = acc[c * side + kP + dy];
                        sum = sum + (live ? k * KernelSimd::loadAs<V>(b.P[c] + (posJ[i] + dy) * Wq + at) : V{});
                    }
                }
            }
            for (int r = 0; r < kCh * side; ++r)
                KernelSimd::storeAs(out + r * rowLen + u, acc[r]);
        });
    } else {
        std::memset(out, 0, sizeof(float) * size_t(kCh * side * rowLen));
        for (int i = 0; i < count; ++i) {
            const int di = posDi[i];
            const int a0 = qMax(xs, kP - di), a1 = qMin(xe, W - kP - di);
            const float *cover = s.cover.data() + size_t(i) * NlmStripScratch::kCoverRow - ox;
            for (int c = 0; c < kCh; ++c) {
                for (int dy = -kP; dy <= kP; ++dy) {
                    const float *q = b.P[c] + (posJ[i] + dy) * Wq + di;
                    float *o = out + (c * side + kP + dy) * rowLen - ox;
                    eachNlm(a0 - kP, a1 + kP, [&](auto v, int u) LV_KERNEL_LAMBDA {
                        using V = decltype(v);
                        const V k = KernelSimd::loadAs<V>(cover + u);
                        KernelSimd::storeAs(o + u, KernelSimd::loadAs<V>(o + u) + (k != V{} ? k * KernelSimd::loadAs<V>(q + u) : V{}));
                    });
                }
            }
        }
    }

    // The strip's estimates and counts into the private sums.
    float *privCount = b.priv + b.privPlane * kCh;
    for (int x = xs; x < xe; ++x) {
        if (!(s.inv[x - xs] > 0))
            continue;
        b.any = true;
        for (int dy = -kP; dy <= kP; ++dy) {
            float *row = privCount + (y + dy - b.top) * Wq + x;
            for (int dx = -kP; dx <= kP; ++dx)
                row[dx] += 1;
        }
    }
    for (int c = 0; c < kCh; ++c) {
        for (int dy = -kP; dy <= kP; ++dy) {
            const float *o = out + (c * side + kP + dy) * rowLen;
            float *to = b.priv + c * b.privPlane + (y + dy - b.top) * Wq + ox;
            eachNlm(0, rowLen, [&](auto v, int u) {
                using V = decltype(v);
                KernelSimd::storeAs(to + u, KernelSimd::loadAs<V>(to + u) + KernelSimd::loadAs<V>(o + u));
            });
        }
    }
}

// The strip shapes built: one plane with patch radius 1 .. 5 and three planes
// with 1 .. 3, as the parameters of the noise levels give them. Each shape is a
// function of its own for each gather (Shape<kP, kCh>::run), so that the compiler
// meets one shape's loops at a time rather than all of them within one function.
template <template <int, int> class Shape>
LV_KERNEL_INLINE bool nlmStripWith(Band &b, NlmStripScratch &s, int y, int xs, int xe)
{
    switch (b.ch * 8 + b.p) {
    case 8 + 1: Shape<1, 1>::run(b, s, y, xs, xe); return true;
    case 8 + 2: Shape<2, 1>::run(b, s, y, xs, xe); return true;
    case 8 + 3: Shape<3, 1>::run(b, s, y, xs, xe); return true;
    case 8 + 4: Shape<4, 1>::run(b, s, y, xs, xe); return true;
    case 8 + 5: Shape<5, 1>::run(b, s, y, xs, xe); return true;
    case 24 + 1: Shape<1, 3>::run(b, s, y, xs, xe); return true;
    case 24 + 2: Shape<2, 3>::run(b, s, y, xs, xe); return true;
    case 24 + 3: Shape<3, 3>::run(b, s, y, xs, xe); return true;
    default: return false;
    }
}

template <int kP, int kCh>
struct NlmStripBaseline
{
    __attribute__((noinline)) static void run(Band &b, NlmStripScratch &s, int y, int xs, int xe)
    {
        nlmStripOf<kP, kCh>(b, s, y, xs, xe, GatherEach());
    }
};

bool nlmStripBaseline(Band &b, NlmStripScratch &s, int y, int xs, int xe)
{
    return nlmStripWith<NlmStripBaseline>(b, s, y, xs, xe);
}

#if defined(__x86_64__)
template <int kP, int kCh>
struct NlmStripAvx2
{
    __attribute__((noinline, target("avx2"))) static void run(Band &b, NlmStripScratch &s, int y, int xs, int xe)
    {
        nlmStripOf<kP, kCh>(b, s, y, xs, xe, GatherAvx2());
    }
};

__attribute__((target("avx2"))) bool nlmStripAvx2(Band &b, NlmStripScratch &s, int y, int xs, int xe)
{
    return nlmStripWith<NlmStripAvx2>(b, s, y, xs, xe);
}
#endif

bool nlmStrip(Band &b, NlmStripScratch &s, int y, int xs, int xe)
{
#if defined(__x86_64__)
    if (KernelShortcuts::avx2())
        return nlmStripAvx2(b, s, y, xs, xe);
#endif
    return nlmStripBaseline(b, s, y, xs, xe);
}

void kernelNLM(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    const float *src = floatsOf(band, "src");
    float *dst = floatsOf(band, "dst");
    const float *lut = floatsOf(band, "buf_lut");
    float *count = floatsOf(band, "buf_count");
    const int ch = qBound(1, band.value(QStringLiteral("ch")).toInt(), 3);
    const float sigma = float(band.value(QStringLiteral("amount")).toInt());
    const int W = req->srcWidth;
    const int H = req->srcHeight;
    const int owned = qMax(startY, 0);
    const int ownedEnd = qMin(endY, H);
    if (!src || !dst || !lut || !count || W <= 0 || owned >= ownedEnd) {
        runner->initProgress(req, startY, endY);
        return;
    }

    Band b;
    b.lut = lut;
    b.ch = ch;
    b.W = W;
    b.H = H;
    float f = 0;
    FilterDenoiseNLMEngine::getParam(sigma, b.p, b.R, f, ch);
    const int p = b.p;
    const int side = 2 * p + 1;
    const float n = float(side * side * ch);
    b.h2 = (f * sigma) * (f * sigma) * n;
    b.bias = 2.0f * n * sigma * sigma;
    const qint64 plane = qint64(W) * H;
    for (int c = 0; c < 3; ++c)
        b.P[c] = src + c * plane;
    // The source rows whose patches reach the band's own.
    const int first = qMax(0, owned - p);
    const int last = qMin(H, ownedEnd + p);
    runner->initProgress(req, first, last);

    // The band's private sums: rows top .. bottom - 1, ch planes and the counts.
    b.top = qMax(0, first - p);
    const int bottom = qMin(H, last + p);
    b.privPlane = qint64(W) * (bottom - b.top);
    std::vector<float> priv(size_t(b.privPlane) * size_t(ch + 1), 0.0f);
    std::vector<float> acc(size_t(side * side * ch));
    b.priv = priv.data();
    b.acc = acc.data();

    NlmStripScratch strip(b.R);
    for (int y = first; y < last; ++y) {
        // Rows whose interior pixels have the whole patch go through strips,
        // when their shape has one; the rest pixel by pixel.
        int x = 0;
        if (y >= p && y <= H - 1 - p && p <= W - 1 - p) {
            for (; x < p; ++x)
                nlmPixel(b, x, y, x);
            bool strips = true;
            for (int xs = p; strips && xs < W - p; xs += kNlmStrip) {
                strips = nlmStrip(b, strip, y, xs, qMin(xs + kNlmStrip, W - p));
                if (strips)
                    x = qMin(xs + kNlmStrip, W - p);
            }
        }
        for (; x < W; ++x)
            nlmPixel(b, x, y, qMin(qMin(p, qMin(x, y)), qMin(W - 1 - x, H - 1 - y)));
        runner->stepProgress();
    }
    if (!b.any)
        return;
    const qint64 from = qint64(owned - b.top) * W;
    const qint64 offset = qint64(owned) * W;
    const qint64 length = qint64(ownedEnd - owned) * W;
    for (int c = 0; c <= ch; ++c) {
        const float *in = priv.data() + c * b.privPlane + from;
        float *to = c < ch ? dst + c * plane + offset : count + offset;
        for (qint64 i = 0; i < length; ++i)
            to[i] += in[i];
    }
}

} // namespace

LV_FILTER_KERNEL("NLM", kernelNLM, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addBuffer(QStringLiteral("src"), 3 * int(sizeof(float)), 0, true)
        .addBuffer(QStringLiteral("dst"), 3 * int(sizeof(float)), 0, true)
        .addBuffer(QStringLiteral("buf_count"), int(sizeof(float)), 0, true)
        .addBuffer(QStringLiteral("buf_lut"), 0, FilterDenoiseNLMEngine::wxLutSize() * int(sizeof(float)), true)
        .addInt(QStringLiteral("ch"), 3, 1, 3)
        .addInt(QStringLiteral("amount"), 10, 0, 100));
