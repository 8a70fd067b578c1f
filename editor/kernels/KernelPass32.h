#pragma once

// The two passes of a separable 32-bit kernel: pass 1 filters the band's rows of
// the source into the destination, pass 2 the band's columns of the destination
// in place (or of an intermediate buffer). Lines are processed in blocks of 16.

#include "FilterThreadWorkerReq.h"
#include "KernelLines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KernelLines {

constexpr int kBlock32 = 8;              // lines per block: the sums of a block stay in registers
constexpr int kLanes32 = kBlock32 * 4;   // byte lanes per step

struct Pass32
{
    int pass = 0;
    int first = 0; // band lines first..last - 1
    int last = 0;
    int n = 0;     // steps per line
    Lines<const uint32_t> in;
    Lines<uint32_t> out;
    Lines<const uint32_t> source; // the unfiltered source at the same places
};

// The pass of a band whose destination has the source's size; false when the
// request cannot be served (no pixels, sizes that differ, an unknown pass).
inline bool setupPass32(const FilterThreadWorkerReq *req, const QVariantMap &band, Pass32 &p,
                        const uint32_t *pass2Input = nullptr)
{
    const int w = req->srcWidth;
    const int h = req->srcHeight;
    if (!req->src || !req->dst || w <= 0 || h <= 0 || req->dstWidth != w || req->dstHeight != h)
        return false;
    const auto *src = reinterpret_cast<const uint32_t *>(req->src);
    auto *dst = reinterpret_cast<uint32_t *>(req->dst);
    p.pass = band.value(QStringLiteral("pass")).toInt();
    p.source = Lines<const uint32_t>{src, w, 1};
    if (p.pass == 1) {
        p.first = qMax(0, band.value(QStringLiteral("startY")).toInt());
        p.last = qMin(h, band.value(QStringLiteral("endY")).toInt());
        p.n = w;
        p.in = Lines<const uint32_t>{src, w, 1};
        p.out = Lines<uint32_t>{dst, w, 1};
        return true;
    }
    if (p.pass == 2) {
        p.first = qMax(0, band.value(QStringLiteral("startX")).toInt());
        p.last = qMin(w, band.value(QStringLiteral("endX")).toInt());
        p.n = h;
        p.in = Lines<const uint32_t>{pass2Input ? pass2Input : dst, 1, w};
        p.out = Lines<uint32_t>{dst, 1, w};
        p.source = Lines<const uint32_t>{src, 1, w};
        return true;
    }
    return false;
}

// Starts the band progress over the pass's own bounds, as the band map gives them.
inline void initPassProgress(FilterThreadWorker *runner, const FilterThreadWorkerReq *req, const QVariantMap &band,
                             int pass)
{
    if (pass == 2)
        runner->initProgress(req, band.value(QStringLiteral("startX")).toInt(),
                             band.value(QStringLiteral("endX")).toInt());
    else
        runner->initProgress(req, band.value(QStringLiteral("startY")).toInt(),
                             band.value(QStringLiteral("endY")).toInt());
}

// Writes px[0..count) to step t of the block's lines.
LV_KERNEL_INLINE void storeStep(const Lines<uint32_t> &out, int first, int count, int t, const uint32_t *px)
{
    if (out.lineStep == 1) {
        if (count == kBlock32)
            std::memcpy(out.at(first, t), px, kBlock32 * sizeof(uint32_t));
        else
            std::memcpy(out.at(first, t), px, count * sizeof(uint32_t));
    } else {
        for (int l = 0; l < count; ++l)
            *out.at(first + l, t) = px[l];
    }
}

// Reads step t of the block's lines from the source (pass 2: contiguous).
LV_KERNEL_INLINE void loadSource(const Lines<const uint32_t> &source, int first, int count, int t, uint32_t *px)
{
    if (count == kBlock32)
        std::memcpy(px, source.at(first, t), kBlock32 * sizeof(uint32_t));
    else
        std::memcpy(px, source.at(first, t), count * sizeof(uint32_t));
}

// Alpha limited to 255, each colour to the alpha; res holds blue, green, red and
// alpha of each pixel (0 or more).
LV_KERNEL_INLINE void clampBlock(const int32_t *res, uint32_t *px)
{
#if defined(__SSE2__)
    static_assert(kBlock32 % 4 == 0, "whole groups of four pixels");
    for (int l = 0; l < kBlock32; l += 4) {
        const __m128i *v = reinterpret_cast<const __m128i *>(res + 4 * l);
        // Saturating packs: every channel above 255 becomes 255.
        const __m128i words = _mm_packs_epi32(_mm_loadu_si128(v), _mm_loadu_si128(v + 1));
        const __m128i words2 = _mm_packs_epi32(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3));
        const __m128i bytes = _mm_packus_epi16(words, words2);
        __m128i alpha = _mm_srli_epi32(bytes, 24);
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
        alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 24));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(px + l), _mm_min_epu8(bytes, alpha));
    }
#else
    for (int l = 0; l < kBlock32; ++l) {
        const int32_t *v = res + 4 * l;
        const int32_t a = std::min(v[3], 255);
        px[l] = packPixel(std::min(v[0], a), std::min(v[1], a), std::min(v[2], a), a);
    }
#endif
}

// Unsharp mask of blue, green, red (and alpha when withAlpha) against the source,
// then the premultiplied clamp against the new alpha. res holds the raw pass-2
// results; the blurred alpha is first limited to 255.
LV_KERNEL_INLINE void sharpenBlock(const int32_t *res, const uint32_t *src, int count, const Sharpen &sh,
                                   bool withAlpha, uint32_t *px)
{
    if (count == kBlock32) {
        // Two pixels a step, blue, green, red and alpha in the lanes: sharpenChannel
        // and the clamp lane by lane, in the same single-precision order.
        using namespace KernelSimd;
        static_assert(kBlock32 % 2 == 0, "whole pairs of pixels");
        const v8i alphaLane = {0, 0, 0, -1, 0, 0, 0, -1};
        const v8i top = v8i{} + 255;
        const v8i threshold = v8i{} + sh.threshold;
        const v8f amount = v8f{} + sh.amount;
        int32_t sharpened[4 * kBlock32];
        for (int l = 0; l < kBlock32; l += 2) {
            v8i blurred;
            std::memcpy(&blurred, res + 4 * l, sizeof blurred);
            const v8i o = load8(reinterpret_cast<const uint8_t *>(src + l));
            const v8i blurredAlpha = blurred < top ? blurred : top;
            const v8i b = alphaLane != 0 ? blurredAlpha : blurred;
            const v8i d = o - b;
            v8i out = truncateToByte(__builtin_convertvector(d, v8f) * amount + __builtin_convertvector(o, v8f));
            if (sh.threshold != 0)
                out = 2 * (d < 0 ? -d : d) < threshold ? o : out;
            if (!withAlpha)
                out = alphaLane != 0 ? blurredAlpha : out;
            std::memcpy(sharpened + 4 * l, &out, sizeof out);
        }
        // Every channel is 0..255 here: only the clamp to the alpha acts.
        clampBlock(sharpened, px);
        return;
    }
    for (int l = 0; l < count; ++l) {
        const int32_t *v = res + 4 * l;
        const uint32_t o = src[l];
        const int32_t blurredAlpha = std::min(v[3], 255);
        const int32_t a = withAlpha ? sharpenChannel(int32_t(o >> 24), blurredAlpha, sh.threshold, sh.amount)
                                    : blurredAlpha;
        const int32_t b = sharpenChannel(int32_t(o & 255), v[0], sh.threshold, sh.amount);
        const int32_t g = sharpenChannel(int32_t((o >> 8) & 255), v[1], sh.threshold, sh.amount);
        const int32_t r = sharpenChannel(int32_t((o >> 16) & 255), v[2], sh.threshold, sh.amount);
        px[l] = packPixel(std::min(b, a), std::min(g, a), std::min(r, a), a);
    }
}

} // namespace KernelLines

namespace KernelLines {

// The progress of a column pass that walks the band's rows in order: one step
// per column, in proportion to the rows done.
class ColumnProgress
{
public:
    ColumnProgress(FilterThreadWorker *runner, int columns, int rows)
        : mRunner(runner), mColumns(columns), mRows(rows)
    {
    }
    // After row t: steps the columns now due; false when the run was cancelled.
    bool rowDone(int t)
    {
        const qint64 due = qint64(t + 1) * mColumns / mRows;
        for (; mStepped < due; ++mStepped)
            mRunner->stepProgress();
        return !mRunner->isCanceled();
    }

private:
    FilterThreadWorker *mRunner;
    qint64 mColumns;
    int mRows;
    qint64 mStepped = 0;
};

// Pass 2 of the tent filter over the band's columns, walking the rows in order
// with one set of sums per byte lane of the band: rows are contiguous, where a
// walk down each column touches a new page at every step. The pass works in
// place, so the rows that may still leave the window (the last r + 1) are kept in
// a ring before they are overwritten; the rows ahead are read where they are.
// put(first column, count, t, results) writes up to kBlock32 pixels of row t.
// Progress still counts columns, in proportion to the rows done; a cancel stops
// after a row.
template <class Sum, class Put>
LV_KERNEL_INLINE void tentColumnsByRows(const Pass32 &p, const Tent &tent, FilterThreadWorker *runner, Put &&put)
{
    const int r = tent.r;
    const int n = p.n;
    const int columns = p.last - p.first;
    const int lanes = columns * 4;
    const int padded = (columns + kBlock32 - 1) / kBlock32 * kLanes32;
    auto row = [&](int y) { return reinterpret_cast<const uint8_t *>(p.in.at(p.first, y)); };
    const int ringRows = std::min(r + 1, n);
    std::vector<uint8_t> ring(size_t(ringRows) * size_t(lanes));
    auto kept = [&](int y) { return ring.data() + size_t(y % ringRows) * size_t(lanes); };
    std::vector<Sum> S(size_t(padded), 0), in(size_t(padded), 0), out(size_t(padded), 0);
    std::vector<int32_t> res(static_cast<size_t>(padded), 0);
    tentStart(r, lanes, row(0), S.data(), in.data(), out.data());
    for (int i = 1; i <= r; ++i)
        tentAdd(r, i, lanes, row(std::min(i, n - 1)), S.data(), in.data());
    ColumnProgress progress(runner, columns, n);
    for (int t = 0; t < n; ++t) {
        std::memcpy(kept(t), row(t), size_t(lanes));
        for (int k = 0; k < padded; k += kLanes32)
            tentResults<kLanes32>(tent, S.data() + k, in.data() + k, out.data() + k, res.data() + k);
        for (int x = 0; x < columns; x += kBlock32)
            put(p.first + x, std::min(kBlock32, columns - x), t, res.data() + 4 * x);
        if (t + 1 < n)
            tentAdvance(lanes, kept(std::max(t - r, 0)), row(std::min(t + r + 1, n - 1)), row(t + 1), S.data(),
                        in.data(), out.data());
        if (!progress.rowDone(t))
            return;
    }
}

// Stores the results of step t for count lines from first: clamped, or in pass 2
// with "sharpen" the unsharp mask of blue, green, red (and alpha when
// sharpenAlpha) against the source.
LV_KERNEL_INLINE void finish32(const Pass32 &p, const Sharpen &sh, bool sharpenAlpha, int first, int count, int t,
                               const int32_t *res)
{
    uint32_t px[kBlock32];
    if (sh.on && p.pass == 2) {
        uint32_t src[kBlock32];
        loadSource(p.source, first, count, t, src);
        sharpenBlock(res, src, count, sh, sharpenAlpha, px);
    } else {
        clampBlock(res, px);
    }
    storeStep(p.out, first, count, t, px);
}

// One block of rows of a tent kernel; finish(first, count, t, results) stores a step.
template <class Finish>
LV_KERNEL_INLINE void tentRowBlock(const Pass32 &p, const Tent &tent, int first, int count, uint32_t *scratch,
                                   Finish &&finish)
{
    gather<uint32_t, kBlock32>(p.in, first, count, p.n, scratch);
    auto put = [&](int t, const int32_t *res) LV_KERNEL_LAMBDA { finish(first, count, t, res); };
    const auto *s = reinterpret_cast<const uint8_t *>(scratch);
    if (tent.fitsInt32())
        tentLines<kLanes32, int32_t>(tent, s, p.n, put);
    else
        tentLines<kLanes32, int64_t>(tent, s, p.n, put);
}

// The column pass of a tent kernel, row by row.
template <class Finish>
LV_KERNEL_INLINE void tentColumns(const Pass32 &p, const Tent &tent, FilterThreadWorker *runner, Finish &&finish)
{
    if (tent.fitsInt32())
        tentColumnsByRows<int32_t>(p, tent, runner, finish);
    else
        tentColumnsByRows<int64_t>(p, tent, runner, finish);
}

// Sets up the band's pass and reads its float "radius". False when the band is
// done: the request cannot be served, or a radius of 0 or less copied the source.
inline bool beginRadiusPass(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner,
                            Pass32 &p, float &rho, bool checkCancel)
{
    const bool ok = setupPass32(req, band, p);
    initPassProgress(runner, req, band, p.pass);
    if (!ok)
        return false;
    rho = band.value(QStringLiteral("radius")).toFloat();
    if (!(rho > 0.0f)) {
        copyLines<uint32_t>(runner, p.pass == 2 ? p.source : p.in, p.out, p.first, p.last, p.n, checkCancel);
        return false;
    }
    return true;
}

using TentRowBlock = void (*)(const Pass32 &p, const Tent &tent, const Sharpen &sh, int first, int count,
                              uint32_t *scratch);
using TentColumns = void (*)(const Pass32 &p, const Tent &tent, const Sharpen &sh, FilterThreadWorker *runner);

// The pass of a tent kernel's band: row blocks in pass 1, the column pass row
// by row in pass 2.
inline void runTentPass(const Pass32 &p, const Tent &tent, const Sharpen &sh, FilterThreadWorker *runner,
                        TentRowBlock rowBlock, TentColumns columns)
{
    if (p.pass == 2) {
        if (p.first < p.last)
            columns(p, tent, sh, runner);
        return;
    }
    std::vector<uint32_t> scratch(size_t(p.n) * kBlock32);
    forEachBlock<kBlock32>(runner, p.first, p.last, true,
                           [&](int first, int count) { rowBlock(p, tent, sh, first, count, scratch.data()); });
}

// The band of a tent kernel ("Blur", "BlurGray"); a radius of 0 or less copies the source.
inline void runTentKernel(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner,
                          TentRowBlock rowBlock, TentColumns columns)
{
    Pass32 p;
    float rho = 0;
    if (beginRadiusPass(req, band, runner, p, rho, true))
        runTentPass(p, Tent(rho), Sharpen(band), runner, rowBlock, columns);
}

} // namespace KernelLines
