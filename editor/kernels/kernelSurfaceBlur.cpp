#include "FilterKernelRegistry.h"
#include "KernelBand.h"
#include "KernelSimd.h"

using namespace KernelSimd;

namespace {

// The square costs (2r + 1)^2 reads per pixel.
constexpr int kMaxSurfaceRadius = 50;

// A neighbour counts while its squared colour distance from the centre is below this.
constexpr int kSurfaceLimit = 501;

// Eight pixels from x on, away from the left and right borders: the neighbours of
// pixels x..x + 7 at one offset are eight adjacent pixels.
LV_KERNEL_CLONES void surfaceEight(const KernelBand::Images &im, int y, int x, int r, uint32_t *out)
{
    const v8i mask = { 255, 255, 255, 255, 255, 255, 255, 255 };
    const v8i limit = mask * 0 + kSurfaceLimit;
    v8u c;
    std::memcpy(&c, im.srcRow(y) + x, sizeof c);
    const v8i R = (v8i)(c >> 16) & mask;
    const v8i G = (v8i)(c >> 8) & mask;
    const v8i B = (v8i)c & mask;
    v8i sR = {}, sG = {}, sB = {}, n = {};
    for (int k = std::max(-r, -y); k <= std::min(r, im.height - 1 - y); ++k) {
        const uint32_t *line = im.srcRow(y + k) + x;
        for (int l = -r; l <= r; ++l) {
            if (k == 0 && l == 0)
                continue;
            v8u q;
            std::memcpy(&q, line + l, sizeof q);
            const v8i qR = (v8i)(q >> 16) & mask;
            const v8i qG = (v8i)(q >> 8) & mask;
            const v8i qB = (v8i)q & mask;
            const v8i dR = R - qR;
            const v8i dG = G - qG;
            const v8i dB = B - qB;
            const v8i in = dR * dR + dG * dG + dB * dB < limit; // -1 where it counts
            sR += qR & in;
            sG += qG & in;
            sB += qB & in;
            n -= in;
        }
    }
    for (int i = 0; i < 8; ++i) {
        const int a = int(c[i] >> 24);
        const int d = n[i] + 1;
        out[i] = KernelBand::clampedArgb(a, (sR[i] + R[i]) / d, (sG[i] + G[i]) / d, (sB[i] + B[i]) / d);
    }
}

uint32_t surfacePixel(const KernelBand::Images &im, int y, int x, int r)
{
    using namespace KernelBand;
    const uint32_t c = im.srcRow(y)[x];
    const int R = redOf(c);
    const int G = greenOf(c);
    const int B = blueOf(c);
    int sR = 0, sG = 0, sB = 0, n = 0;
    for (int k = std::max(-r, -y); k <= std::min(r, im.height - 1 - y); ++k) {
        const uint32_t *line = im.srcRow(y + k);
        for (int l = std::max(-r, -x); l <= std::min(r, im.width - 1 - x); ++l) {
            if (k == 0 && l == 0)
                continue;
            const uint32_t q = line[x + l];
            const int dR = R - redOf(q);
            const int dG = G - greenOf(q);
            const int dB = B - blueOf(q);
            if (dR * dR + dG * dG + dB * dB < kSurfaceLimit) {
                sR += redOf(q);
                sG += greenOf(q);
                sB += blueOf(q);
                ++n;
            }
        }
    }
    return clampedArgb(alphaOf(c), (sR + R) / (n + 1), (sG + G) / (n + 1), (sB + B) / (n + 1));
}

// Each colour becomes the mean of the pixel and of the neighbours in the
// (2r + 1)^2 square (inside the image) whose colour lies within the distance
// limit of the pixel's own (without any, the pixel's own), lowered to the alpha,
// which stays.
void kernelSurfaceBlur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im))
        return;
    const int r = std::min(band.value(QStringLiteral("radius")).toInt(), kMaxSurfaceRadius);
    const int w = im.width;
    for (int y = rows.first; y < rows.last; ++y) {
        uint32_t *dst = im.dstRow(y);
        if (r <= 0) {
            const uint32_t *src = im.srcRow(y);
            for (int x = 0; x < w; ++x)
                dst[x] = KernelBand::clampedArgb(KernelBand::alphaOf(src[x]), KernelBand::redOf(src[x]),
                    KernelBand::greenOf(src[x]), KernelBand::blueOf(src[x]));
            runner->stepProgress();
            continue;
        }
        // Vectors of eight where the whole square of every pixel lies inside the row.
        int x = 0;
        for (; x < std::min(r, w); ++x)
            dst[x] = surfacePixel(im, y, x, r);
        for (; x + 8 + r <= w; x += 8)
            surfaceEight(im, y, x, r, dst + x);
        for (; x < w; ++x)
            dst[x] = surfacePixel(im, y, x, r);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("SurfaceBlur", kernelSurfaceBlur, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("radius"), 0, 0, kMaxSurfaceRadius));
