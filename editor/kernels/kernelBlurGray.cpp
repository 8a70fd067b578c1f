#include "FilterKernelRegistry.h"
#include "KernelPass32.h"

using namespace KernelLines;

namespace {

// Only the red byte (the grey level) and alpha of the tent's results are used;
// grey is stored into red, green and blue. Pass 2 sharpens grey and alpha.
LV_KERNEL_INLINE void finishGray(const Pass32 &p, const Sharpen &sh, int first, int count, int t, const int32_t *res)
{
    uint32_t px[kBlock32];
    if (sh.on && p.pass == 2) {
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

LV_KERNEL_CLONES void blurGrayRows(const Pass32 &p, const Tent &tent, const Sharpen &sh, int first, int count,
                                   uint32_t *scratch)
{
    tentRowBlock(p, tent, first, count, scratch, [&](int f, int c, int t, const int32_t *res) LV_KERNEL_LAMBDA {
        finishGray(p, sh, f, c, t, res);
    });
}

LV_KERNEL_CLONES void blurGrayColumns(const Pass32 &p, const Tent &tent, const Sharpen &sh,
                                      FilterThreadWorker *runner)
{
    tentColumns(p, tent, runner, [&](int f, int c, int t, const int32_t *res) LV_KERNEL_LAMBDA {
        finishGray(p, sh, f, c, t, res);
    });
}

void kernelBlurGray(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    runTentKernel(req, band, runner, blurGrayRows, blurGrayColumns);
}

} // namespace

LV_FILTER_KERNEL("BlurGray", kernelBlurGray, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::RowsThenColumns)
                     .addReal(QStringLiteral("radius"), 0, 0, kMaxTentRadius)
                     .addBool(QStringLiteral("sharpen"), false)
                     .addInt(QStringLiteral("threshold"), 0, 0, 510)
                     .addInt(QStringLiteral("amount"), 100, -1000, 1000));
