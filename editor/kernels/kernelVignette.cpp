#include "kernelVignette.h"

#include "ColorBlend.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelRandom.h"

#include <climits>

#include <cmath>
#include <cstring>

VignetteGeometry vignetteGeometry(int width, int height, int amount, int size)
{
    VignetteGeometry g;
    // 64-bit squares: the diagonal of any image the program can hold.
    g.diagonal = std::sqrt(double(qint64(width) * width + qint64(height) * height));
    g.jitter = int(qMax(1.0, 8.0 * g.diagonal / 1000.0));
    g.k = (size * 20 - 1000) / (-100) + 100 - amount / 5;
    g.outer = g.k * g.diagonal / 200.0;
    g.width = (amount / 5 + 40) * g.outer / 100.0;
    g.inner = g.outer - g.width;
    g.strength = (amount * 40 / 100 + 40) / 100.0;
    return g;
}

namespace {

// The largest n >= -1 with sqrt(n) <= radius: distances are compared by their
// squares, and the square root is taken only on the ramp.
qint64 largestSquareWithin(double radius)
{
    if (!(radius >= 0.0))
        return -1;
    qint64 n = qint64(radius * radius);
    while (std::sqrt(double(n + 1)) <= radius)
        ++n;
    while (n >= 0 && std::sqrt(double(n)) > radius)
        --n;
    return n;
}

// The image darkened (blendType 0), lightened (1), colour-dodged (2) or burnt (3)
// towards its corners: beyond the inner radius the opacity rises along an
// InOutQuad curve to the full strength at the outer radius. Each pixel's distance
// is taken after a random shift of up to the jitter radius on each axis, which
// breaks up banding. Other blend types leave the pixels; an amount of 0 or less
// copies the image.
void kernelVignette(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int amount = band.value(QStringLiteral("amount")).toInt();
    const int size = band.value(QStringLiteral("size")).toInt();
    const int blendType = band.value(QStringLiteral("blendType")).toInt();
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    const int w = req->srcWidth;
    if (amount <= 0) {
        for (int y = rows.first; y < rows.last; ++y) {
            std::memcpy(req->dst + qint64(y) * req->dstWidth * 4, req->src + qint64(y) * w * 4, size_t(w) * 4);
            runner->stepProgress();
        }
        return;
    }
    const VignetteGeometry g = vignetteGeometry(w, req->srcHeight, amount, size);
    const int j = g.jitter;
    const int J = 2 * j;
    const double cx = w * 0.5;
    const double cy = req->srcHeight * 0.5;
    const qint64 innerSquare = largestSquareWithin(g.inner);
    const qint64 outerSquare = largestSquareWithin(g.outer);
    const int fullOpacity = int(1.0 * g.strength * 100);
    // draw % J of non-negative draws by one multiplication instead of a division:
    // exact for every 32-bit dividend.
    const quint64 inverseJ = ~quint64(0) / quint64(J) + 1;
    auto modJ = [inverseJ, J](int draw) {
        return int((unsigned __int128)(inverseJ * quint64(quint32(draw))) * quint64(J) >> 64);
    };
    const QVariant recorded = band.value(QStringLiteral("seed"));
    // The blend type is fixed for the band: one row loop per type, the blend folded in.
    auto rowsOf = [&](auto blend) {
        for (int y = rows.first; y < rows.last; ++y) {
            const auto *s = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * w * 4);
            auto *d = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
            // One draw of the thread's generator seeds the row's jitter, so that runs
            // differ while the pixels draw from a generator without thread storage;
            // a recorded seed fixes that draw for the row.
            KernelRandom::seedRow(recorded, y);
            const quint32 seed = quint32(KernelRandom::draw());
            KernelRandom::Sequence jitter(seed, quint32(y));
            for (int x = 0; x < w; ++x) {
                const int r1 = modJ(jitter.draw());
                const int r2 = modJ(jitter.draw());
                const qint64 dx = qint64((x - cx) - (r1 - j));
                const qint64 dy = qint64((y - cy) - (r2 - j));
                const qint64 squared = dx * dx + dy * dy;
                const uint32_t p = s[x];
                if (squared <= innerSquare) {
                    d[x] = p;
                    continue;
                }
                const int opacity = squared > outerSquare
                                        ? fullOpacity
                                        : vignetteRampOpacity(g, squared);
                const uint32_t q = blend(p, opacity);
                d[x] = KernelBand::clampedArgb(KernelBand::alphaOf(q), KernelBand::redOf(q), KernelBand::greenOf(q),
                                               KernelBand::blueOf(q));
            }
            runner->stepProgress();
        }
    };
    switch (blendType) {
    case 0:
        rowsOf([](uint32_t p, int o) { return ColorBlend::pixel(p, 0xff000000u, ColorUtil::BlendNormal, o); });
        break;
    case 1:
        rowsOf([](uint32_t p, int o) { return ColorBlend::pixel(p, 0xffffffffu, ColorUtil::BlendNormal, o); });
        break;
    case 2:
        rowsOf([](uint32_t p, int o) { return ColorBlend::pixel(p, p, ColorUtil::BlendColorDodge, o); });
        break;
    case 3:
        rowsOf([](uint32_t p, int o) { return ColorBlend::pixel(p, p, ColorUtil::BlendColorBurn, o); });
        break;
    default:
        rowsOf([](uint32_t p, int) { return p; });
        break;
    }
}

} // namespace

// "amount" and "size" cover the panel's ranges, which keep the outer radius
// positive; blend types outside 0..3 leave the pixels, as -1 and 4 do.
LV_FILTER_KERNEL("Vignette", kernelVignette, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .setRandom(true)
                     .addInt(QStringLiteral("amount"), 50, 0, 100)
                     .addInt(QStringLiteral("size"), 0, -100, 100)
                     .addInt(QStringLiteral("blendType"), 0, -1, 4)
                     .addInt(QStringLiteral("seed"), 0, 0, INT_MAX));
