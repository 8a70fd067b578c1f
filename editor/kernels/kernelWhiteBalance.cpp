#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWhiteBalanceEngine.h"
#include "KernelBand.h"
#include "KernelLuminosity.h"

#include <cstring>

namespace {

// A row through the engine keeping each pixel's luminosity: the engine's colours,
// then ColorUtil::setL to the source's ColorUtil::getL on eight pixels at once,
// colours limited to the alpha (the pixels of adjustPixel).
LV_KERNEL_CLONES void luminosityRow(const FilterWhiteBalanceEngine &engine, const uint32_t *s, uint32_t *d, int width)
{
    using KernelSimd::v8i;
    using KernelSimd::v8u;
    auto eight = [&engine](const uint8_t *in, uint8_t *out) LV_KERNEL_LAMBDA {
        v8u w;
        std::memcpy(&w, in, sizeof w);
        v8i r, g, b;
        for (int j = 0; j < 8; ++j) {
            int c[3];
            engine.adjustColours(w[j], c);
            r[j] = c[0];
            g[j] = c[1];
            b[j] = c[2];
        }
        const v8i l = KernelLuminosity::luminosity(__builtin_convertvector((w >> 16) & 255, v8i),
                                                   __builtin_convertvector((w >> 8) & 255, v8i),
                                                   __builtin_convertvector(w & 255, v8i));
        KernelLuminosity::setLuminosity(r, g, b, l);
        const v8u p = KernelSimd::packPremultiplied(__builtin_convertvector(w >> 24, v8i), r, g, b);
        std::memcpy(out, &p, sizeof p);
    };
    KernelSimd::forEightPixels(reinterpret_cast<const uint8_t *>(s), reinterpret_cast<uint8_t *>(d), width, eight);
}

// Every pixel of the band's rows through the prepared engine "engine"; writes
// nothing without one.
void kernelWhiteBalance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *engine = static_cast<const FilterWhiteBalanceEngine *>(band.value(QStringLiteral("engine")).value<void *>());
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (!engine)
        return;
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *s = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
        auto *d = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        if (engine->preserveLuminosity) {
            luminosityRow(*engine, s, d, req->srcWidth);
        } else {
            for (int x = 0; x < req->srcWidth; ++x)
                d[x] = engine->adjustPixel(s[x]);
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("WhiteBalance", kernelWhiteBalance, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("engine"), true));
