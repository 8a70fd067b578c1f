#include "FilterKernelRegistry.h"
#include "KernelPass32.h"

using namespace KernelLines;

namespace {

// Only the red byte (the grey level) and alpha of a pixel are filtered: the tent
// runs on two byte lanes per pixel, grey and alpha, and grey is stored into red,
// green and blue. Pass 2 sharpens grey and alpha.
constexpr int kGreyLines = 2 * kBlock32;   // lines per row block
constexpr int kGreyLanes = 2 * kGreyLines; // byte lanes per step

// The grey (red) and alpha bytes of count pixels into pairs.
LV_KERNEL_INLINE void greyPairs(const uint32_t *from, int count, uint8_t *to)
{
    for (int c = 0; c < count; ++c) {
        const uint32_t p = from[c];
        to[2 * c] = uint8_t(p >> 16);
        to[2 * c + 1] = uint8_t(p >> 24);
    }
}

// The pixel of one result pair (v[0] grey, v[1] alpha); with the unsharp mask in
// pass 2 against the source pixel o.
LV_KERNEL_INLINE uint32_t greyPixel(const Pass32 &p, const Sharpen &sh, const int32_t *v, uint32_t o)
{
    if (sh.on && p.pass == 2) {
        const int32_t a = sharpenChannel(int32_t(o >> 24), std::min(v[1], 255), sh.threshold, sh.amount);
        const int32_t g = std::min(sharpenChannel(int32_t((o >> 16) & 255), v[0], sh.threshold, sh.amount), a);
        return packPixel(g, g, g, a);
    }
    const int32_t a = std::min(v[1], 255);
    const int32_t g = std::min(v[0], a);
    return packPixel(g, g, g, a);
}

// One block of up to kGreyLines rows (pass 1): step t of each line's pairs side by side in
// scratch (lanes past count repeat the last line), the tent along them, the
// results stored into each row.
LV_KERNEL_CLONES void blurGrayRows(const Pass32 &p, const Tent &tent, const Sharpen &sh, int first, int count,
                                   uint8_t *scratch)
{
    const int n = p.n;
    for (int l = 0; l < kGreyLines; ++l) {
        const uint32_t *line = p.in.at(first + std::min(l, count - 1), 0);
        for (int t = 0; t < n; ++t) {
            const uint32_t px = line[t];
            scratch[t * kGreyLanes + 2 * l] = uint8_t(px >> 16);
            scratch[t * kGreyLanes + 2 * l + 1] = uint8_t(px >> 24);
        }
    }
    // Pass 1: no unsharp mask, no source pixel.
    auto put = [&](int t, const int32_t *res) LV_KERNEL_LAMBDA {
        for (int l = 0; l < count; ++l)
            *p.out.at(first + l, t) = greyPixel(p, sh, res + 2 * l, 0);
    };
    if (tent.fitsInt32())
        tentLines<kGreyLanes, int32_t>(tent, scratch, n, put);
    else
        tentLines<kGreyLanes, int64_t>(tent, scratch, n, put);
}

// The longest whole radius whose divisor (r + 1)^2 is a power of two that the row
// pass sums tap by tap: 16-bit sums of 255 (r + 1)^2 stay below 2^16.
constexpr int kDirectRadius = 7;

// The row pass sums tap by tap: a whole radius whose divisor is a power of two,
// where the rounded quotient is the sum plus half the divisor, shifted.
bool directRows(const Tent &tent)
{
    return tent.f == 0.0f && tent.exact && tent.r <= kDirectRadius;
}

// The weighted sums of the 2R + 1 taps (weight R + 1 - |i|) of count lanes at
// step apart, tap i of lane k at taps[i] + k * step, plus half, in 16-bit lanes.
template <int R>
LV_KERNEL_INLINE void blurGrayDirectSums(const uint8_t *const *taps, int count, uint16_t half, uint16_t *sum)
{
    for (int k = 0; k < count; ++k) {
        uint16_t s = half;
        for (int i = 0; i <= 2 * R; ++i)
            s = uint16_t(s + uint16_t(R + 1 - (i < R ? R - i : i - R)) * taps[i][k]);
        sum[k] = s;
    }
}

// The same over 16-bit lines: result x from line[x .. x + 2R].
template <int R>
LV_KERNEL_INLINE void blurGrayDirectLine(const uint16_t *line, int n, uint16_t half, uint16_t *sum)
{
    for (int x = 0; x < n; ++x) {
        uint16_t s = half;
        for (int i = 0; i <= 2 * R; ++i)
            s = uint16_t(s + uint16_t(R + 1 - (i < R ? R - i : i - R)) * line[x + i]);
        sum[x] = s;
    }
}

// Pass 1 of such a radius over one row: the grey and alpha bytes with the end
// pixels repeated r times on either side, then each result the weighted sum of
// its 2r + 1 taps (weight r + 1 - |i|) rounded half up, each sum in registers
// over the taps in loops the compiler runs in 16-bit vectors; the same results as
// the running sums of tentLines. A row whose alpha is 255 throughout keeps it: its
// sums are 255 times the divisor, plus half. The row is read whole before it is
// written, so in and out may be one row.
template <int R>
LV_KERNEL_INLINE void blurGrayDirectRowOf(const uint32_t *in, int n, int shift, uint16_t *grey, uint16_t *alpha,
                                          uint16_t *sumGrey, uint16_t *sumAlpha, uint32_t *out)
{
    uint32_t opaque = 255;
    for (int x = 0; x < n; ++x) {
        const uint32_t p = in[x];
        grey[x + R] = uint16_t((p >> 16) & 255);
        alpha[x + R] = uint16_t(p >> 24);
        opaque &= p >> 24;
    }
    for (int i = 0; i < R; ++i) {
        grey[i] = grey[R];
        alpha[i] = alpha[R];
        grey[n + R + i] = grey[n + R - 1];
        alpha[n + R + i] = alpha[n + R - 1];
    }
    const uint16_t half = uint16_t(1u << (shift - 1));
    blurGrayDirectLine<R>(grey, n, half, sumGrey);
    if (opaque == 255) {
        for (int x = 0; x < n; ++x)
            out[x] = std::min<uint32_t>(uint32_t(sumGrey[x] >> shift), 255u) * 0x010101u | 0xff000000u;
        return;
    }
    blurGrayDirectLine<R>(alpha, n, half, sumAlpha);
    for (int x = 0; x < n; ++x) {
        const uint32_t av = std::min<uint32_t>(uint32_t(sumAlpha[x] >> shift), 255u);
        const uint32_t gv = std::min<uint32_t>(uint32_t(sumGrey[x] >> shift), av);
        out[x] = gv * 0x010101u | av << 24;
    }
}

// blurGrayDirectRowOf for the radius r of directRows: 1, 3 or 7.
LV_KERNEL_CLONES void blurGrayDirectRow(const uint32_t *in, int n, int r, int shift, uint16_t *grey, uint16_t *alpha,
                                        uint16_t *sumGrey, uint16_t *sumAlpha, uint32_t *out)
{
    if (r == 1)
        blurGrayDirectRowOf<1>(in, n, shift, grey, alpha, sumGrey, sumAlpha, out);
    else if (r == 3)
        blurGrayDirectRowOf<3>(in, n, shift, grey, alpha, sumGrey, sumAlpha, out);
    else
        blurGrayDirectRowOf<7>(in, n, shift, grey, alpha, sumGrey, sumAlpha, out);
}

// Pass 2 over the band's columns, walking the rows in order with one set of sums
// per byte lane: each row's grey and alpha pairs are taken into a ring when the
// window first reaches it, before the pass overwrites the row in place, and kept
// until the window leaves it (the 2r + 2 rows t - r .. t + r + 1). Progress counts
// columns in proportion to the rows done; a cancel stops after a row.
template <class Sum>
LV_KERNEL_INLINE void blurGrayColumnsByRows(const Pass32 &p, const Tent &tent, const Sharpen &sh,
                                            FilterThreadWorker *runner)
{
    const int r = tent.r;
    const int n = p.n;
    const int columns = p.last - p.first;
    const int lanes = 2 * columns;
    const int padded = (lanes + kGreyLanes - 1) / kGreyLanes * kGreyLanes;
    const int ringRows = std::min(2 * r + 2, n);
    std::vector<uint8_t> ring(size_t(ringRows) * size_t(lanes));
    auto kept = [&](int y) { return ring.data() + size_t(y % ringRows) * size_t(lanes); };
    auto take = [&](int y) { greyPairs(p.in.at(p.first, y), columns, kept(y)); };
    std::vector<Sum> S(size_t(padded), 0), in(size_t(padded), 0), out(size_t(padded), 0);
    std::vector<int32_t> res(size_t(padded), 0);
    for (int y = 0; y <= std::min(r, n - 1); ++y)
        take(y);
    tentStart(r, lanes, kept(0), S.data(), in.data(), out.data());
    for (int i = 1; i <= r; ++i)
        tentAdd(r, i, lanes, kept(std::min(i, n - 1)), S.data(), in.data());
    ColumnProgress progress(runner, columns, n);
    for (int t = 0; t < n; ++t) {
        for (int k = 0; k < padded; k += kGreyLanes)
            tentResults<kGreyLanes>(tent, S.data() + k, in.data() + k, out.data() + k, res.data() + k);
        uint32_t *to = p.out.at(p.first, t);
        const int32_t *v = res.data();
        if (sh.on) {
            const uint32_t *source = p.source.at(p.first, t);
            for (int x = 0; x < columns; ++x)
                to[x] = greyPixel(p, sh, v + 2 * x, source[x]);
        } else {
            // greyPixel without the mask, in a loop the compiler runs in vectors.
            for (int x = 0; x < columns; ++x) {
                const int32_t a = std::min(v[2 * x + 1], 255);
                const int32_t g = std::min(v[2 * x], a);
                to[x] = uint32_t(g) * 0x010101u | uint32_t(a) << 24;
            }
        }
        if (t + 1 < n) {
            if (t + r + 1 < n)
                take(t + r + 1);
            tentAdvance(lanes, kept(std::max(t - r, 0)), kept(std::min(t + r + 1, n - 1)), kept(t + 1), S.data(),
                        in.data(), out.data());
        }
        if (!progress.rowDone(t))
            return;
    }
}

// Pass 2 of a radius the row pass sums tap by tap (directRows), without the
// unsharp mask: each result row the weighted sum of the grey and alpha pairs of
// the rows t - r .. t + r (edges repeated), summed in registers over the taps in
// 16-bit lanes, rounded half up. The pairs of each row are taken into a ring of
// 2r + 1 rows when the window first reaches it, before the pass overwrites the row
// in place.
template <int R>
LV_KERNEL_INLINE void blurGrayDirectColumnsOf(const Pass32 &p, int shift, FilterThreadWorker *runner)
{
    const int n = p.n;
    const int columns = p.last - p.first;
    const int lanes = 2 * columns;
    const int ringRows = std::min(2 * R + 1, n);
    std::vector<uint8_t> ring(size_t(ringRows) * size_t(lanes));
    std::vector<uint16_t> sums(static_cast<size_t>(lanes));
    auto kept = [&](int y) { return ring.data() + size_t(y % ringRows) * size_t(lanes); };
    const uint16_t half = uint16_t(1u << (shift - 1));
    int taken = -1;
    ColumnProgress progress(runner, columns, n);
    for (int t = 0; t < n; ++t) {
        for (; taken < std::min(t + R, n - 1); ++taken)
            greyPairs(p.in.at(p.first, taken + 1), columns, kept(taken + 1));
        const uint8_t *taps[2 * R + 1];
        for (int i = -R; i <= R; ++i)
            taps[i + R] = kept(std::clamp(t + i, 0, n - 1));
        uint16_t *sum = sums.data();
        blurGrayDirectSums<R>(taps, lanes, half, sum);
        uint32_t *to = p.out.at(p.first, t);
        for (int x = 0; x < columns; ++x) {
            const uint32_t a = std::min<uint32_t>(uint32_t(sum[2 * x + 1] >> shift), 255u);
            const uint32_t g = std::min<uint32_t>(uint32_t(sum[2 * x] >> shift), a);
            to[x] = g * 0x010101u | a << 24;
        }
        if (!progress.rowDone(t))
            return;
    }
}

// blurGrayDirectColumnsOf for the radius of directRows: 1, 3 or 7.
LV_KERNEL_CLONES void blurGrayDirectColumns(const Pass32 &p, const Tent &tent, int shift, FilterThreadWorker *runner)
{
    if (tent.r == 1)
        blurGrayDirectColumnsOf<1>(p, shift, runner);
    else if (tent.r == 3)
        blurGrayDirectColumnsOf<3>(p, shift, runner);
    else
        blurGrayDirectColumnsOf<7>(p, shift, runner);
}

LV_KERNEL_CLONES void blurGrayColumns(const Pass32 &p, const Tent &tent, const Sharpen &sh,
                                      FilterThreadWorker *runner)
{
    if (tent.fitsInt32())
        blurGrayColumnsByRows<int32_t>(p, tent, sh, runner);
    else
        blurGrayColumnsByRows<int64_t>(p, tent, sh, runner);
}

void kernelBlurGray(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Pass32 p;
    float rho = 0;
    if (!beginRadiusPass(req, band, runner, p, rho, true))
        return;
    const Tent tent(rho);
    const Sharpen sh(band);
    int shift = 0;
    while ((1 << shift) < (tent.r + 1) * (tent.r + 1))
        ++shift;
    if (p.pass == 2) {
        if (p.first < p.last && directRows(tent) && !sh.on)
            blurGrayDirectColumns(p, tent, shift, runner);
        else if (p.first < p.last)
            blurGrayColumns(p, tent, sh, runner);
        return;
    }
    if (directRows(tent)) {
        const int r = tent.r;
        std::vector<uint16_t> grey(size_t(p.n) + size_t(2 * r)), alpha(grey.size());
        std::vector<uint16_t> sumGrey(size_t(p.n)), sumAlpha(size_t(p.n));
        forEachBlock<1>(runner, p.first, p.last, true, [&](int y, int) {
            blurGrayDirectRow(p.in.at(y, 0), p.n, r, shift, grey.data(), alpha.data(), sumGrey.data(),
                              sumAlpha.data(), p.out.at(y, 0));
        });
        return;
    }
    std::vector<uint8_t> scratch(size_t(p.n) * kGreyLanes);
    forEachBlock<kGreyLines>(runner, p.first, p.last, true,
                             [&](int first, int count) { blurGrayRows(p, tent, sh, first, count, scratch.data()); });
}

} // namespace

LV_FILTER_KERNEL("BlurGray", kernelBlurGray, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::RowsThenColumns)
                     .addReal(QStringLiteral("radius"), 0, 0, kMaxTentRadius)
                     .addBool(QStringLiteral("sharpen"), false)
                     .addInt(QStringLiteral("threshold"), 0, 0, 510)
                     .addInt(QStringLiteral("amount"), 100, -1000, 1000));
