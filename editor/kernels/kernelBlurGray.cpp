#include "FilterKernelRegistry.h"
#include "KernelPass32.h"

using namespace KernelLines;

namespace {

// Stores the results of step t for count lines from first (pass 2 sharpens).
LV_KERNEL_INLINE void finish(const Pass32 &p, const Sharpen &sh, int first, int count, int t, const int32_t *res)
{
    const bool sharpen = sh.on && p.pass == 2;
    uint32_t px[kBlock32];
    if (sharpen) {
        uint32_t src[kBlock32];
        loadSource(p.source, first, count, t, src);
        for (int l = 0; l < count; ++l) {
            const int32_t *v = res + 4 * l;
            const uint32_t o = src[l];
            const int32_t a = sharpenChannel(int32_t(o >> 24), std::min(v[3], 255), sh.threshold, sh.amount);
            const int32_t g = std::min(sharpenChannel(int32_t((o >> 16) & 255), v[2], sh.threshold, sh.amount), a);
            px[l] = packPixel(g, g, g, a);
        }
    } else {
        for (int l = 0; l < kBlock32; ++l) {
            const int32_t *v = res + 4 * l;
            const int32_t a = std::min(v[3], 255);
            const int32_t g = std::min(v[2], a);
            px[l] = packPixel(g, g, g, a);
        }
    }
    storeStep(p.out, first, count, t, px);
}

// One block of the tent filter; only the red byte (the grey level) and alpha of
// its results are used, and grey is stored into red, green and blue.
LV_KERNEL_CLONES void blurGrayBlock(const Pass32 &p, const Tent &tent, const Sharpen &sh, int first, int count,
                                    uint32_t *scratch)
{
    gather<uint32_t, kBlock32>(p.in, first, count, p.n, scratch);
    auto put = [&](int t, const int32_t *res) LV_KERNEL_LAMBDA { finish(p, sh, first, count, t, res); };
    const auto *s = reinterpret_cast<const uint8_t *>(scratch);
    if (tent.fitsInt32())
        tentLines<kLanes32, int32_t>(tent, s, p.n, put);
    else
        tentLines<kLanes32, int64_t>(tent, s, p.n, put);
}

// Pass 2, row by row.
LV_KERNEL_CLONES void blurGrayColumns(const Pass32 &p, const Tent &tent, const Sharpen &sh, FilterThreadWorker *runner)
{
    auto put = [&](int first, int count, int t, const int32_t *res) LV_KERNEL_LAMBDA {
        finish(p, sh, first, count, t, res);
    };
    if (tent.fitsInt32())
        tentColumnsByRows<int32_t>(p, tent, runner, put);
    else
        tentColumnsByRows<int64_t>(p, tent, runner, put);
}

void kernelBlurGray(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Pass32 p;
    const bool ok = setupPass32(req, band, p);
    initPassProgress(runner, req, band, p.pass);
    if (!ok)
        return;
    const float rho = band.value(QStringLiteral("radius")).toFloat();
    if (!(rho > 0.0f)) {
        copyLines<uint32_t>(runner, p.pass == 2 ? p.source : p.in, p.out, p.first, p.last, p.n);
        return;
    }
    const Tent tent(rho);
    const Sharpen sh(band);
    if (p.pass == 2) {
        if (p.first < p.last)
            blurGrayColumns(p, tent, sh, runner);
        return;
    }
    std::vector<uint32_t> scratch(size_t(p.n) * kBlock32);
    forEachBlock<kBlock32>(runner, p.first, p.last, true,
                           [&](int first, int count) { blurGrayBlock(p, tent, sh, first, count, scratch.data()); });
}

} // namespace

LV_FILTER_KERNEL("BlurGray", kernelBlurGray, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::RowsThenColumns)
                     .addReal(QStringLiteral("radius"), 0, 0, kMaxTentRadius)
                     .addBool(QStringLiteral("sharpen"), false)
                     .addInt(QStringLiteral("threshold"), 0, 0, 510)
                     .addInt(QStringLiteral("amount"), 100, -1000, 1000));
