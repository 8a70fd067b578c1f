#include "ColorUtil.h"
#include "FilterKernelRegistry.h"
#include "FilterMath.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"

#include <cmath>
#include <vector>

namespace {

// HSL saturation by largest and smallest channel, as ColorUtil::RgbToHsl gives it,
// built once: two integer divisions fewer per pixel.
const unsigned char *saturationTable()
{
    static const std::vector<unsigned char> table = [] {
        std::vector<unsigned char> t(256 * 256, 0);
        for (int max = 0; max < 256; ++max) {
            for (int min = 0; min <= max; ++min) {
                int h, s, l;
                ColorUtil::RgbToHsl(max, min, min, h, s, l);
                t[size_t(max * 256 + min)] = static_cast<unsigned char>(s);
            }
        }
        return t;
    }();
    return table.data();
}

// Raises (amount > 0) or lowers saturation, most for the least saturated colours:
// each colour moves from its Rec. 709 grey by a factor that an ease-in-out curve
// of its HSL saturation gives. Greys stay as they are.
void kernelVibrance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int amount = band.value(QStringLiteral("amount")).toInt();
    // Per saturation: the square of the curve's value times the amount, with its sign.
    double entry[256];
    for (int s = 0; s < 256; ++s) {
        const double t = 2.0 * (1.0 - s / 255.0);
        const double e = t < 1.0 ? 0.5 * t * t : -0.5 * ((t - 1.0) * (t - 3.0) - 1.0);
        const double q = e * amount / 100.0;
        entry[s] = std::abs(q) * q;
    }
    const unsigned char *saturation = saturationTable();
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        for (int x = 0; x < req->srcWidth; ++x) {
            const uint32_t p = src[x];
            const int a = int(p >> 24);
            int r = int((p >> 16) & 255);
            int g = int((p >> 8) & 255);
            int b = int(p & 255);
            const int max = qMax(r, qMax(g, b));
            const int min = qMin(r, qMin(g, b));
            // Greys (no hue) stay.
            if (amount != 0 && max != min) {
                const double f = entry[saturation[max * 256 + min]] + 1.0;
                const double k = 1.0 - f;
                const double dR = k * 0.213;
                const double dG = k * 0.715;
                const double dB = k * 0.072;
                const int r2 = FilterMath::truncateToByte(((f + dR) * r + dG * g) + dB * b);
                const int g2 = FilterMath::truncateToByte(((f + dG) * g + dR * r) + dB * b);
                const int b2 = FilterMath::truncateToByte((dR * r + dG * g) + (f + dB) * b);
                r = r2;
                g = g2;
                b = b2;
            }
            dst[x] = uint32_t(a) << 24 | uint32_t(qMin(r, a)) << 16 | uint32_t(qMin(g, a)) << 8 | uint32_t(qMin(b, a));
        }
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Vibrance", kernelVibrance, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addInt(QStringLiteral("amount"), 0, -100, 100));
