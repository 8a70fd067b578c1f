#include "FilterKernelRegistry.h"
#include "KernelPass32.h"

using namespace KernelLines;

namespace {

constexpr int kMaxBoxRadius = 16384;

// The mean of 2r + 1 pixels, edges repeated, fractions dropped, divided in
// single precision. Sums and products stay below 2^24, where floats hold
// integers exactly. (s + 0.5) / d lies at least 0.5 / d from every integer, and
// the product with the rounded reciprocal is within 2^-15 of it, so while
// d < 8192 truncating it gives the quotient; wider boxes check one step each way.
template <bool Checked>
LV_KERNEL_INLINE void boxMeans(const int32_t *sum, int lanes, int r, int32_t *mean)
{
    const float fd = float(2 * r + 1);
    const float inv = 1.0f / fd;
    for (int k = 0; k < lanes; ++k) {
        const float v = float(sum[k]);
        if (Checked) {
            float q = float(int32_t(v * inv));
            q -= q * fd > v ? 1.0f : 0.0f;
            q += (q + 1.0f) * fd <= v ? 1.0f : 0.0f;
            mean[k] = int32_t(q);
        } else {
            mean[k] = int32_t((v + 0.5f) * inv);
        }
    }
}

constexpr bool boxNeedsCheck(int r)
{
    return 2 * r + 1 >= 8192;
}

// Pass 1: blocks of rows of the source into the buffer.
template <bool Checked>
LV_KERNEL_INLINE void boxLines(const uint8_t *s, int n, int r, const Pass32 &p, int first, int count)
{
    int32_t sum[kLanes32];
    for (int k = 0; k < kLanes32; ++k)
        sum[k] = int32_t(s[k]) * (r + 1);
    for (int i = 1; i <= r; ++i) {
        const uint8_t *q = s + size_t(std::min(i, n - 1)) * kLanes32;
        for (int k = 0; k < kLanes32; ++k)
            sum[k] += q[k];
    }
    int32_t mean[kLanes32];
    for (int t = 0; t < n; ++t) {
        boxMeans<Checked>(sum, kLanes32, r, mean);
        uint32_t px[kBlock32];
        clampBlock(mean, px);
        storeStep(p.out, first, count, t, px);
        const uint8_t *enter = s + size_t(std::min(t + r + 1, n - 1)) * kLanes32;
        const uint8_t *leave = s + size_t(std::max(t - r, 0)) * kLanes32;
        for (int k = 0; k < kLanes32; ++k)
            sum[k] += int32_t(enter[k]) - int32_t(leave[k]);
    }
}

LV_KERNEL_CLONES void boxRowBlock(const Pass32 &p, int r, int first, int count, uint32_t *scratch)
{
    gather<uint32_t, kBlock32>(p.in, first, count, p.n, scratch);
    const auto *s = reinterpret_cast<const uint8_t *>(scratch);
    if (boxNeedsCheck(r))
        boxLines<true>(s, p.n, r, p, first, count);
    else
        boxLines<false>(s, p.n, r, p, first, count);
}

// Pass 2 walks the buffer's rows in order with one running sum per byte lane of
// the band's columns: the buffer is not written in this pass, so the rows that
// enter and leave the box are read where they are, and every access is a
// contiguous run (a walk down each column would touch a new page at every step).
// Progress still counts columns, in proportion to the rows done.
struct BoxColumns
{
    const uint32_t *buf;
    uint32_t *dst;
    int width;
    int height;
    int first;
    int last;
    int r;
};

template <bool Checked>
LV_KERNEL_INLINE void boxColumnsByRows(const BoxColumns &c, FilterThreadWorker *runner)
{
    const int columns = c.last - c.first;
    const int lanes = columns * 4;
    const int padded = (columns + kBlock32 - 1) / kBlock32 * kBlock32 * 4;
    std::vector<int32_t> sum(size_t(padded), 0);
    std::vector<int32_t> mean(size_t(padded), 0);
    auto row = [&](int y) {
        return reinterpret_cast<const uint8_t *>(c.buf + qint64(std::clamp(y, 0, c.height - 1)) * c.width + c.first);
    };
    const uint8_t *top = row(0);
    for (int k = 0; k < lanes; ++k)
        sum[size_t(k)] = int32_t(top[k]) * (c.r + 1);
    for (int i = 1; i <= c.r; ++i) {
        const uint8_t *q = row(std::min(i, c.height - 1));
        for (int k = 0; k < lanes; ++k)
            sum[size_t(k)] += q[k];
    }
    ColumnProgress progress(runner, columns, c.height);
    for (int t = 0; t < c.height; ++t) {
        boxMeans<Checked>(sum.data(), padded, c.r, mean.data());
        uint32_t *out = c.dst + qint64(t) * c.width + c.first;
        int x = 0;
        for (; x + kBlock32 <= columns; x += kBlock32)
            clampBlock(mean.data() + 4 * x, out + x);
        if (x < columns) {
            uint32_t px[kBlock32];
            clampBlock(mean.data() + 4 * x, px);
            std::memcpy(out + x, px, size_t(columns - x) * sizeof(uint32_t));
        }
        const uint8_t *enter = row(t + c.r + 1);
        const uint8_t *leave = row(t - c.r);
        for (int k = 0; k < lanes; ++k)
            sum[size_t(k)] += int32_t(enter[k]) - int32_t(leave[k]);
        if (!progress.rowDone(t))
            return;
    }
}

LV_KERNEL_CLONES void boxColumns(const BoxColumns &c, FilterThreadWorker *runner)
{
    if (boxNeedsCheck(c.r))
        boxColumnsByRows<true>(c, runner);
    else
        boxColumnsByRows<false>(c, runner);
}

// Pass 1 averages rows of the source into "buf", pass 2 columns of "buf" into the
// destination; the destination is untouched until pass 2.
void kernelBoxBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    auto *buf = static_cast<uint32_t *>(band.value(QStringLiteral("buf")).value<void *>());
    Pass32 p;
    const bool ok = setupPass32(req, band, p, buf);
    initPassProgress(runner, req, band, p.pass);
    if (!ok)
        return;
    const int r = qMin(band.value(QStringLiteral("radius")).toInt(), kMaxBoxRadius);
    if (r < 1) {
        copyLines<uint32_t>(runner, p.pass == 2 ? p.source : p.in, p.out, p.first, p.last, p.n);
        return;
    }
    // Without its intermediate buffer the kernel has nowhere to work.
    if (!buf)
        return;
    if (p.pass == 2) {
        if (p.first < p.last)
            boxColumns(BoxColumns{buf, reinterpret_cast<uint32_t *>(req->dst), req->srcWidth, req->srcHeight, p.first,
                                  p.last, r},
                       runner);
        return;
    }
    p.out = Lines<uint32_t>{buf, req->srcWidth, 1};
    std::vector<uint32_t> scratch(size_t(p.n) * kBlock32);
    forEachBlock<kBlock32>(runner, p.first, p.last, true,
                           [&](int first, int count) { boxRowBlock(p, r, first, count, scratch.data()); });
}

} // namespace

LV_FILTER_KERNEL("BoxBlur", kernelBoxBlur, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::RowsThenColumns)
                     .addInt(QStringLiteral("radius"), 0, 0, kMaxBoxRadius)
                     .addBuffer(QStringLiteral("buf"), 4, 0, true));
