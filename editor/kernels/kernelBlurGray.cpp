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
        const uint32_t *source = p.source.at(p.first, t);
        for (int x = 0; x < columns; ++x)
            to[x] = greyPixel(p, sh, res.data() + 2 * x, source[x]);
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
    if (p.pass == 2) {
        if (p.first < p.last)
            blurGrayColumns(p, tent, sh, runner);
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
