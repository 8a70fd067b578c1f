#include "KernelMorphology.h"

#include "KernelBand.h"
#include "KernelSimd.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace KernelSimd;

namespace KernelMorphology
{

namespace {

template<bool Max> LV_KERNEL_INLINE uint8_t extreme(uint8_t a, uint8_t b)
{
    return Max ? (a > b ? a : b) : (a < b ? a : b);
}

// Each byte of two packed pixels.
template<bool Max> LV_KERNEL_INLINE uint32_t extreme4(uint32_t a, uint32_t b)
{
#if defined(__SSE2__)
    const __m128i x = _mm_cvtsi32_si128(int(a));
    const __m128i y = _mm_cvtsi32_si128(int(b));
    return uint32_t(_mm_cvtsi128_si32(Max ? _mm_max_epu8(x, y) : _mm_min_epu8(x, y)));
#else
    uint32_t r = 0;
    for (int s = 0; s < 32; s += 8)
        r |= uint32_t(extreme<Max>(uint8_t(a >> s), uint8_t(b >> s))) << s;
    return r;
#endif
}

// out[i] = extreme(a[i], b[i]) for n pixels, byte by byte (out may be a or b).
template<bool Max>
LV_KERNEL_INLINE void extremeBytes(uint32_t *out, const uint32_t *a, const uint32_t *b, int n)
{
    auto *o = reinterpret_cast<uint8_t *>(out);
    const auto *x = reinterpret_cast<const uint8_t *>(a);
    const auto *y = reinterpret_cast<const uint8_t *>(b);
    const int bytes = 4 * n;
    for (int i = 0; i < bytes; ++i)
        o[i] = extreme<Max>(x[i], y[i]);
}

typedef uint8_t v32b __attribute__((vector_size(32)));

// Each byte of eight packed pixels.
template<bool Max> LV_KERNEL_INLINE v8u extreme8(v8u a, v8u b)
{
    const v32b x = (v32b)a;
    const v32b y = (v32b)b;
    return (v8u)(Max ? (x > y ? x : y) : (x < y ? x : y));
}

template<bool Max> LV_KERNEL_INLINE v8u identity8()
{
    const v8u zero = {};
    return Max ? zero : ~zero;
}

// The lane of v that lane i of shifted() takes, or 8 (a lane of the identity).
constexpr int laneFrom(int i, int d, bool ahead)
{
    return ahead ? (i + d <= 7 ? i + d : 8) : (i - d >= 0 ? i - d : 8);
}

// Lane i takes lane i - d (i + d for Ahead); lanes without one take the identity.
template<int d, bool Ahead> LV_KERNEL_INLINE v8u shifted(v8u v, v8u identity)
{
    return __builtin_shufflevector(v, identity, laneFrom(0, d, Ahead), laneFrom(1, d, Ahead),
        laneFrom(2, d, Ahead), laneFrom(3, d, Ahead), laneFrom(4, d, Ahead), laneFrom(5, d, Ahead),
        laneFrom(6, d, Ahead), laneFrom(7, d, Ahead));
}

// The extremes within blocks of `size` pixels (blocks start at pixel 0): p[x]
// from the start of x's block to x, s[x] from x to the end of its block. Eight
// pixels at a time by a segmented scan: in three steps each lane takes in the
// lanes 1, 2 and 4 before it (after it) that share its block, then the running
// extreme of the chunk before (after) when its block began earlier (ends later).
// n is a multiple of 8; c holds n pixels, pixels past the row the identity.
template<bool Max>
LV_KERNEL_INLINE void blockScan(const uint32_t *c, uint32_t *p, uint32_t *s, int n, int size)
{
    const v8u id = identity8<Max>();
    const v8i lane = { 0, 1, 2, 3, 4, 5, 6, 7 };
    const int step = 8 % size;
    // off: the lanes' positions within their blocks.
    v8i off;
    for (int i = 0; i < 8; ++i)
        off[i] = i % size;
    v8u carry = id;
    for (int x0 = 0; x0 < n; x0 += 8) {
        v8u v;
        std::memcpy(&v, c + x0, sizeof v);
        v = off >= 1 ? extreme8<Max>(v, shifted<1, false>(v, id)) : v;
        v = off >= 2 ? extreme8<Max>(v, shifted<2, false>(v, id)) : v;
        v = off >= 4 ? extreme8<Max>(v, shifted<4, false>(v, id)) : v;
        v = off > lane ? extreme8<Max>(v, carry) : v;
        std::memcpy(p + x0, &v, sizeof v);
        carry = __builtin_shufflevector(v, v, 7, 7, 7, 7, 7, 7, 7, 7);
        off += step;
        off = off >= size ? off - size : off;
    }
    for (int i = 0; i < 8; ++i)
        off[i] = (n - 8 + i) % size;
    carry = id;
    for (int x0 = n - 8; x0 >= 0; x0 -= 8) {
        v8u v;
        std::memcpy(&v, c + x0, sizeof v);
        const v8i ahead = size - 1 - off; // lanes after this one in its block
        v = ahead >= 1 ? extreme8<Max>(v, shifted<1, true>(v, id)) : v;
        v = ahead >= 2 ? extreme8<Max>(v, shifted<2, true>(v, id)) : v;
        v = ahead >= 4 ? extreme8<Max>(v, shifted<4, true>(v, id)) : v;
        v = ahead > 7 - lane ? extreme8<Max>(v, carry) : v;
        std::memcpy(s + x0, &v, sizeof v);
        carry = __builtin_shufflevector(v, v, 0, 0, 0, 0, 0, 0, 0, 0);
        off -= step;
        off = off < 0 ? off + size : off;
    }
}

// The clones of the hot loops, one function per extreme (multiversioned functions
// cannot be templates everywhere).
LV_KERNEL_CLONES void maxRow(uint32_t *out, const uint32_t *a, const uint32_t *b, int n)
{
    extremeBytes<true>(out, a, b, n);
}
LV_KERNEL_CLONES void minRow(uint32_t *out, const uint32_t *a, const uint32_t *b, int n)
{
    extremeBytes<false>(out, a, b, n);
}
LV_KERNEL_CLONES void maxBlocks(const uint32_t *c, uint32_t *p, uint32_t *s, int n, int size)
{
    blockScan<true>(c, p, s, n, size);
}
LV_KERNEL_CLONES void minBlocks(const uint32_t *c, uint32_t *p, uint32_t *s, int n, int size)
{
    blockScan<false>(c, p, s, n, size);
}

// out[x] = the extreme of c[x .. x + size - 1] for x below n rounded up to 8:
// size shifted loads per eight pixels.
template<bool Max> LV_KERNEL_INLINE void windowScan(const uint32_t *c, uint32_t *out, int n, int size)
{
    for (int x = 0; x < n; x += 8) {
        v8u acc;
        std::memcpy(&acc, c + x, sizeof acc);
        for (int i = 1; i < size; ++i) {
            v8u v;
            std::memcpy(&v, c + x + i, sizeof v);
            acc = extreme8<Max>(acc, v);
        }
        std::memcpy(out + x, &acc, sizeof acc);
    }
}
LV_KERNEL_CLONES void maxWindows(const uint32_t *c, uint32_t *out, int n, int size)
{
    windowScan<true>(c, out, n, size);
}
LV_KERNEL_CLONES void minWindows(const uint32_t *c, uint32_t *out, int n, int size)
{
    windowScan<false>(c, out, n, size);
}

template<bool Max> inline void extremeRow(uint32_t *out, const uint32_t *a, const uint32_t *b, int n)
{
    Max ? maxRow(out, a, b, n) : minRow(out, a, b, n);
}

template<bool Max> inline void blockExtremes(const uint32_t *c, uint32_t *p, uint32_t *s, int n, int size)
{
    Max ? maxBlocks(c, p, s, n, size) : minBlocks(c, p, s, n, size);
}

template<bool Max> inline void windowExtremes(const uint32_t *c, uint32_t *out, int n, int size)
{
    Max ? maxWindows(c, out, n, size) : minWindows(c, out, n, size);
}

// Rows up to this wide take their window extremes from shifted loads: at most as
// many vector steps per eight pixels as the running extremes cost, so the cost per
// pixel stays bounded whatever the window.
constexpr int kDirectWindow = 16;

} // namespace

struct SquareExtremes::Private {
    Private(const uint32_t *src, int width, int height, int size, int before, bool maximum)
        : src(src)
        , width(width)
        , height(height)
        , size(size)
        , before(before)
        , maximum(maximum)
        , suffix(size_t(std::min(size, height)) * size_t(width))
        , prefix(size_t(width))
        , chunked((width + 7) / 8 * 8)
        , framed(size_t(before + chunked + size + 8), maximum ? 0u : ~0u)
        , P(size_t(chunked))
        , S(size_t(chunked))
        , out(size_t(chunked))
    {
    }

    const uint32_t *src;
    int width;
    int height;
    int size;
    int before;
    bool maximum;

    // Column extremes: suffix extremes of the rows of block suffixBlock, and the
    // prefix extreme of block prefixBlock from its first row to prefixRow.
    std::vector<uint32_t> suffix;
    int suffixBlock = -1;
    std::vector<uint32_t> prefix;
    int prefixBlock = -1;
    int prefixRow = -1;
    // Row extremes of the column extremes: the row framed by the identity (before
    // pixels on the left, past whole chunks of eight and the window on the right),
    // its block prefixes and suffixes, the windows' extremes.
    int chunked;
    std::vector<uint32_t> framed;
    std::vector<uint32_t> P;
    std::vector<uint32_t> S;
    std::vector<uint32_t> out;

    const uint32_t *srcRow(int y) const { return src + qint64(y) * width; }

    template<bool Max> void ensureSuffix(int block)
    {
        if (suffixBlock == block)
            return;
        suffixBlock = block;
        const int first = block * size;
        const int last = std::min(first + size - 1, height - 1);
        uint32_t *s = suffix.data();
        std::memcpy(s + qint64(last - first) * width, srcRow(last), size_t(width) * sizeof(uint32_t));
        for (int y = last - 1; y >= first; --y)
            extremeRow<Max>(
                s + qint64(y - first) * width, s + qint64(y + 1 - first) * width, srcRow(y), width);
    }

    template<bool Max> void ensurePrefix(int block, int last)
    {
        if (prefixBlock != block || prefixRow > last) {
            prefixBlock = block;
            prefixRow = block * size;
            std::memcpy(prefix.data(), srcRow(prefixRow), size_t(width) * sizeof(uint32_t));
        }
        while (prefixRow < last) {
            ++prefixRow;
            extremeRow<Max>(prefix.data(), prefix.data(), srcRow(prefixRow), width);
        }
    }

    // The extremes of one clipped window [a, b] of lines, from the running
    // extremes of its blocks: within one block a window starts the block (a
    // prefix) or ends at the last line (a suffix). Into the framed row.
    template<bool Max> void columnExtremes(int y)
    {
        const int a = std::max(y - before, 0);
        const int b = std::min(y - before + size - 1, height - 1);
        const int ka = a / size;
        const int kb = b / size;
        const size_t bytes = size_t(width) * sizeof(uint32_t);
        uint32_t *row = framed.data() + before;
        if (ka == kb) {
            if (a == ka * size) {
                ensurePrefix<Max>(kb, b);
                std::memcpy(row, prefix.data(), bytes);
            } else {
                ensureSuffix<Max>(ka);
                std::memcpy(row, suffix.data() + qint64(a - ka * size) * width, bytes);
            }
            return;
        }
        ensureSuffix<Max>(ka);
        ensurePrefix<Max>(kb, b);
        extremeRow<Max>(row, suffix.data() + qint64(a - ka * size) * width, prefix.data(), width);
    }

    // The framed row's window extremes into out.
    template<bool Max> void rowExtremes()
    {
        const int n = width;
        if (size <= kDirectWindow) {
            windowExtremes<Max>(framed.data(), out.data(), n, size);
            return;
        }
        uint32_t *p = P.data();
        uint32_t *s = S.data();
        blockExtremes<Max>(framed.data() + before, p, s, chunked, size);
        uint32_t *o = out.data();
        auto clipped = [&](int x) {
            const int a = std::max(x - before, 0);
            const int b = std::min(x - before + size - 1, n - 1);
            if (a / size == b / size)
                return a % size == 0 ? p[b] : s[a];
            return extreme4<Max>(s[a], p[b]);
        };
        // Windows inside the row: the suffix of their first column's block and the
        // prefix of their last column's block (one block when the window starts one).
        const int middleFirst = std::min(before, n);
        const int middleLast = std::max(middleFirst, n - (size - before) + 1);
        for (int x = 0; x < middleFirst; ++x)
            o[x] = clipped(x);
        if (middleLast > middleFirst)
            extremeRow<Max>(o + middleFirst, s + (middleFirst - before),
                p + (middleFirst - before + size - 1), middleLast - middleFirst);
        for (int x = middleLast; x < n; ++x)
            o[x] = clipped(x);
    }

    template<bool Max> const uint32_t *row(int y)
    {
        columnExtremes<Max>(y);
        rowExtremes<Max>();
        return out.data();
    }
};

SquareExtremes::SquareExtremes(const uint32_t *src, int width, int height, int size, int before, bool maximum)
    : d(new Private(src, width, height, size, before, maximum))
{
}

SquareExtremes::~SquareExtremes() = default;

const uint32_t *SquareExtremes::row(int y)
{
    return d->maximum ? d->row<true>(y) : d->row<false>(y);
}

FractionalWindow::FractionalWindow(float k)
{
    const int n = int(std::ceil(k));
    Z = n % 2 == 0 ? n + 1 : n;
    d = Z / 2;
    v = (float(Z) - k) * 0.5f;
    w = 1.0f - v;
}

namespace {

// Colours lowered to the source alpha, which the written pixel keeps.
LV_KERNEL_INLINE v8u finishEight(v8u e, v8u src)
{
    const v8u a = src >> 24;
    const v8u r = (e >> 16) & 255;
    const v8u g = (e >> 8) & 255;
    const v8u b = e & 255;
    return a << 24 | (r < a ? r : a) << 16 | (g < a ? g : a) << 8 | (b < a ? b : a);
}

LV_KERNEL_CLONES void finishInteger(const uint32_t *e, const uint32_t *src, uint32_t *dst, int n, bool stream)
{
    // Through a lambda of pointers: clang does not pass 256-bit vectors to the
    // helpers from the baseline clone.
    auto eight = [&](int x) LV_KERNEL_LAMBDA {
        v8u ev, sv;
        std::memcpy(&ev, e + x, sizeof ev);
        std::memcpy(&sv, src + x, sizeof sv);
        KernelSimd::putEight(dst + x, finishEight(ev, sv), stream);
    };
    int x = 0;
    for (; x + 8 <= n; x += 8)
        eight(x);
    for (; x < n; ++x) {
        const uint32_t a = src[x] >> 24;
        const uint32_t v = e[x];
        dst[x] = a << 24 | std::min((v >> 16) & 255, a) << 16 | std::min((v >> 8) & 255, a) << 8
            | std::min(v & 255, a);
    }
}

// Each colour trunc(outer * w + inner * v) in single precision, lowered to the
// source alpha; grey writes the red result into all three.
template<bool Grey>
LV_KERNEL_INLINE void blendRow(const uint32_t *outer, const uint32_t *inner, const uint32_t *src,
    uint32_t *dst, int n, float w, float v, bool stream)
{
    // Channels and results lie in 0..255, so the signed conversions serve.
    auto mix = [w, v](v8u o, v8u i) {
        const v8f sum = __builtin_convertvector((v8i)o, v8f) * w + __builtin_convertvector((v8i)i, v8f) * v;
        return (v8u) __builtin_convertvector(sum, v8i);
    };
    auto eight = [&](const uint32_t *O, const uint32_t *I, const uint32_t *S) {
        v8u o, i, s;
        std::memcpy(&o, O, sizeof o);
        std::memcpy(&i, I, sizeof i);
        std::memcpy(&s, S, sizeof s);
        const v8u a = s >> 24;
        const v8u r0 = mix((o >> 16) & 255, (i >> 16) & 255);
        const v8u r = r0 < a ? r0 : a;
        v8u p;
        if (Grey) {
            p = a << 24 | r << 16 | r << 8 | r;
        } else {
            const v8u g0 = mix((o >> 8) & 255, (i >> 8) & 255);
            const v8u b0 = mix(o & 255, i & 255);
            p = a << 24 | r << 16 | (g0 < a ? g0 : a) << 8 | (b0 < a ? b0 : a);
        }
        return p;
    };
    int x = 0;
    for (; x + 8 <= n; x += 8)
        KernelSimd::putEight(dst + x, eight(outer + x, inner + x, src + x), stream);
    if (x < n) {
        uint32_t O[8] = {}, I[8] = {}, S[8] = {}, D[8];
        const size_t rest = size_t(n - x) * sizeof(uint32_t);
        std::memcpy(O, outer + x, rest);
        std::memcpy(I, inner + x, rest);
        std::memcpy(S, src + x, rest);
        const v8u p = eight(O, I, S);
        std::memcpy(D, &p, sizeof p);
        std::memcpy(dst + x, D, rest);
    }
}

LV_KERNEL_CLONES void blendColourRow(const uint32_t *outer, const uint32_t *inner, const uint32_t *src,
    uint32_t *dst, int n, float w, float v, bool stream)
{
    blendRow<false>(outer, inner, src, dst, n, w, v, stream);
}

LV_KERNEL_CLONES void blendGreyRow(const uint32_t *outer, const uint32_t *inner, const uint32_t *src,
    uint32_t *dst, int n, float w, float v, bool stream)
{
    blendRow<true>(outer, inner, src, dst, n, w, v, stream);
}

} // namespace

// Results of images larger than this go around the caches: they would only push
// out the source rows still to be read.

void runBand(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, Window window,
    bool maximum)
{
    const QVariant size = band.value(QStringLiteral("kernelSize"));
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int w = im.width;
    const bool stream = KernelSimd::streamsResult(w, im.height);
    if (window == Window::Integer) {
        const int s = std::min(size.toInt(), kMaxKernelSize);
        if (s <= 0) {
            // An empty window: dilation finds no colour, erosion no limit below the alpha.
            for (int y = rows.first; y < rows.last; ++y) {
                const uint32_t *src = im.srcRow(y);
                uint32_t *dst = im.dstRow(y);
                for (int x = 0; x < w; ++x) {
                    const uint32_t a = src[x] >> 24;
                    dst[x] = maximum ? a << 24 : a * 0x01010101u;
                }
                runner->stepProgress();
            }
            return;
        }
        SquareExtremes e(im.src, w, im.height, s, s / 2, maximum);
        for (int y = rows.first; y < rows.last; ++y) {
            finishInteger(e.row(y), im.srcRow(y), im.dstRow(y), w, stream);
            runner->stepProgress();
        }
        KernelSimd::endStream(stream);
        return;
    }
    const float k = std::min(size.toFloat(), float(kMaxKernelSize));
    if (!(k > 1.0f)) {
        for (int y = rows.first; y < rows.last; ++y) {
            std::memcpy(im.dstRow(y), im.srcRow(y), size_t(w) * sizeof(uint32_t));
            runner->stepProgress();
        }
        return;
    }
    const FractionalWindow f(k);
    SquareExtremes outer(im.src, w, im.height, 2 * f.d + 1, f.d, maximum);
    SquareExtremes inner(im.src, w, im.height, 2 * f.d - 1, f.d - 1, maximum);
    for (int y = rows.first; y < rows.last; ++y) {
        const uint32_t *o = outer.row(y);
        const uint32_t *i = inner.row(y);
        if (window == Window::Grey)
            blendGreyRow(o, i, im.srcRow(y), im.dstRow(y), w, f.w, f.v, stream);
        else
            blendColourRow(o, i, im.srcRow(y), im.dstRow(y), w, f.w, f.v, stream);
        runner->stepProgress();
    }
    KernelSimd::endStream(stream);
}

bool gpuPath(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner, Window window,
    const char *file, const char *function)
{
    KernelBand::Images im;
    if (!KernelBand::images(req, im))
        return false;
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    OpenCL::Dispatch dispatch;
    if (!dispatch.Open(QString::fromLatin1(file), w, h, 4) || !dispatch.CreateKernel(function, 1))
        return false;
    dispatch.SetDef(req->src, req->dst, w, h);
    const QVariant size = band.value(QStringLiteral("kernelSize"));
    if (window == Window::Integer) {
        const int s = std::min(size.toInt(), kMaxKernelSize);
        if (s > 0)
            dispatch.SetDefMargin(s / 2, s - s / 2 - 1);
    } else {
        const float k = std::min(size.toFloat(), float(kMaxKernelSize));
        const int d = k > 1.0f ? FractionalWindow(k).d : 0;
        dispatch.SetDefMargin(d, d + 1);
    }
    dispatch.AddArgSource();
    dispatch.AddArgDest();
    dispatch.AddArg(w);
    dispatch.AddArgPiece(1);
    if (window == Window::Integer)
        dispatch.AddArg(std::min(size.toInt(), kMaxKernelSize));
    else
        dispatch.AddArg(std::min(size.toFloat(), float(kMaxKernelSize)));
    dispatch.AddArgOffset();
    dispatch.AddArgOffsetTotal();
    return KernelBand::runPixelPieces(dispatch, req, runner);
}

} // namespace KernelMorphology
