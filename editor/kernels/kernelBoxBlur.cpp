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
LV_KERNEL_INLINE void boxLines(const uint8_t *s, int n, int r, const Pass32 &p, int first, int count)
{
    const float fd = float(2 * r + 1);
    const float inv = 1.0f / fd;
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
        for (int k = 0; k < kLanes32; ++k) {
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
        uint32_t px[kBlock32];
        clampBlock(mean, px);
        storeStep(p.out, first, count, t, px);
        const uint8_t *enter = s + size_t(std::min(t + r + 1, n - 1)) * kLanes32;
        const uint8_t *leave = s + size_t(std::max(t - r, 0)) * kLanes32;
        for (int k = 0; k < kLanes32; ++k)
            sum[k] += int32_t(enter[k]) - int32_t(leave[k]);
    }
}

LV_KERNEL_CLONES void boxBlock(const Pass32 &p, int r, int first, int count, uint32_t *scratch)
{
    gather<uint32_t, kBlock32>(p.in, first, count, p.n, scratch, p.pass == 2 ? &p.out : nullptr);
    const auto *s = reinterpret_cast<const uint8_t *>(scratch);
    if (2 * r + 1 < 8192)
        boxLines<false>(s, p.n, r, p, first, count);
    else
        boxLines<true>(s, p.n, r, p, first, count);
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
    if (p.pass == 1)
        p.out = Lines<uint32_t>{buf, req->srcWidth, 1};
    std::vector<uint32_t> scratch(size_t(p.n) * kBlock32);
    forEachBlock<kBlock32>(runner, p.first, p.last, true,
                           [&](int first, int count) { boxBlock(p, r, first, count, scratch.data()); });
}

} // namespace

LV_FILTER_KERNEL("BoxBlur", kernelBoxBlur, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::RowsThenColumns)
                     .addInt(QStringLiteral("radius"), 0, 0, kMaxBoxRadius)
                     .addBuffer(QStringLiteral("buf"), 4, 0, true));
